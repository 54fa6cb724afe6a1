#pragma once
// The SMPTE 310M option's block of settings (option board 7). With the board fitted and the 310M port
// chosen, the instrument is in SMPTE 310M port mode: 188-byte packets at the VSB rate, TS sync, no
// external parallel or serial clock.

#include <cstdint>

#include "orbitrax/app/OptionPortSettings.h"

class CInstrument;
namespace orbitrax {
class Smpte310mCard;
}

class CSmpte310mPort {
public:
    explicit CSmpte310mPort(CInstrument& instrument) : m_instrument(&instrument) {}

    void ResetToDefaults() { m_s = Smpte310mPortSettings{}; }
    const Smpte310mPortSettings& Stored() const { return m_s; }
    void Restore(const Smpte310mPortSettings& stored) { m_s = stored; }

    // Switching to the 310M port moves an external parallel/serial clock to internal (refused with
    // -23990 outside Record mode), then sets the VSB rate, 188-byte packets and TS sync.
    int SetPort310m(bool on);
    // 16VSB, else 8VSB; in port mode the play rate follows.
    int SetVsb16(bool on);
    // The ASI output format: a running playback is stopped first, a running capture refuses the change
    // (kInstrumentRefused); the card's packet-format flag follows.
    int SetAsiFormat(AsiFormat format);

    // ---- The card (option board 7) ----
    // The register layer the hardware gives this block; null: no card to drive.
    void AttachCard(orbitrax::Smpte310mCard* card) { m_card = card; }
    // Opens the card and applies the port setting: 0, or -1 ("Not initialize SMPTE310M port").
    int Initialise();
    // Play set-up: direction play, the 310M output, 16VSB, then the byte again with a fresh strobe.
    int ApplyForPlay();
    // Record set-up: direction record, the 310M input, 16VSB.
    int ApplyForRecord();
    // The end of a pause restarts the output with a fresh strobe.
    int EndOfPause();
    // Hardware and code version; 0 and 0 when the card cannot be read.
    void Versions(uint32_t& hardware, uint32_t& code) const;

    bool Port310m() const { return m_s.m_port310m; }
    // The denominator of the chosen VSB mode's rate (the numerator is kVsbRateNum).
    uint32_t RateDen() const;

    CInstrument& Instrument() const { return *m_instrument; }

private:
    CInstrument* m_instrument;
    Smpte310mPortSettings m_s;
    orbitrax::Smpte310mCard* m_card = nullptr;
};
