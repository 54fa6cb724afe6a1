#pragma once
// The ISDB-T modulator option's block (option board 6): its stored settings, and its part in a run. A
// play of an ISDB-T broadcast TS (204-byte packets with an IIP) tunes the channel, copies the file's
// ISDB-T configuration to the card and starts the modulator; a record takes the card's input. What
// m_value2, m_value3 and m_value5 mean is not given to this block: they are only kept and stored.

#include <string>

#include "orbitrax/analysis/AnalysisTypes.h"
#include "orbitrax/app/OptionPortSettings.h"
#include "orbitrax/options/ModulatorTables.h"

class CInstrument;
namespace orbitrax {
class ModulatorCard;
}

class CHwcIsdbTModulator {
public:
    static constexpr int kFirstChannel = 13;
    static constexpr int kLastChannel = 62;
    // Instrument results of the modulator.
    static constexpr int kInvalidChannel = -23999;
    static constexpr int kUnlockedDigitalPll = -23991;
    static constexpr int kCannotStart = -32760;
    // Calibration values out of range: I coarse, I fine, I offset, Q coarse, Q fine, Q offset.
    static constexpr int kBadICoarse = -23998, kBadIFine = -23997, kBadIOffset = -23996;
    static constexpr int kBadQCoarse = -23995, kBadQFine = -23994, kBadQOffset = -23993;

    explicit CHwcIsdbTModulator(CInstrument& instrument) : m_instrument(&instrument) {}

    void ResetToDefaults() { m_s = IsdbTModulatorSettings{}; }
    const IsdbTModulatorSettings& Stored() const { return m_s; }
    void Restore(const IsdbTModulatorSettings& stored) { m_s = stored; }

    // UHF channel 13 to 62, else -1. A running playback is stopped first; in Record mode the card is
    // applied for recording again (the old channel comes back if that fails). The main window is told
    // the new channel.
    int SetChannel(int channel);
    int Channel() const { return m_s.m_channel; }
    // Byte or packet; refused while the modulator runs.
    int SetAsiFormat(AsiFormat format);

    // ---- The card ----
    void AttachCard(orbitrax::ModulatorCard* card) { m_card = card; }
    orbitrax::ModulatorCard* Card() const { return m_card; }
    // Opens and configures the card: 0, or -1 ("Not initialize ISDB-T modulator\n(U600.bit, U700.bit)").
    int Initialise();
    // The ISDB-T configuration of the opened file (from its IIP); the next play copies it to the card.
    void SetFileIsdbtInfo(const orbitrax::analysis::IsdbtInfo& info) { m_fileInfo = info; }
    // Play set-up: 0, kInvalidChannel, kUnlockedDigitalPll or kCannotStart.
    int ApplyForPlay();
    int ApplyForRecord();
    void StopPlaying();
    void EndRecording();
    bool Running() const { return m_running; }
    // The main window's view of the digital PLL lock (lamp of the modulator bar).
    void SetDigitalPllLocked(bool locked) { m_locked = locked; }
    bool DigitalPllLocked() const { return m_locked; }

    // ---- Calibration (0 or an instrument result; the texts come from CalibrationErrorText) ----
    int CalibrationMode(bool on);
    bool InCalibration() const { return m_calibration; }
    int CalibrationSignal(bool on);
    int LoadCalibration();  // 0, or -1 when the stored table was bad (the defaults stand)
    int StoreCalibration();
    int SetCalibration(int channel, const orbitrax::CalRecord& record);
    int GetCalibration(int channel, orbitrax::CalRecord& record) const;
    // "Channel Number, out of range", "DAC I coarse gain, out of range", ...; null for other codes.
    static const char* CalibrationErrorText(int result);

    CInstrument& Instrument() const { return *m_instrument; }

private:
    CInstrument* m_instrument;
    IsdbTModulatorSettings m_s;
    orbitrax::ModulatorCard* m_card = nullptr;
    orbitrax::analysis::IsdbtInfo m_fileInfo;
    bool m_running = false;
    bool m_playApplied = false;
    bool m_recordApplied = false;
    bool m_locked = false;
    bool m_calibration = false;
};
