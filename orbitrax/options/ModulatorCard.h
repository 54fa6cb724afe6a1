#pragma once
// The ISDB-T modulator card's register layer (card 0x1556:0x555B). It loads the coder (U600) and framer
// (U700) FPGAs from their files, keeps the I/Q DAC calibration of every channel in the card's serial
// EEPROM, tunes the UHF channel through two PLLs and a DDS, programs the coder and framer from an ISDB-T
// configuration (the played file's IIP, and later the IIP the card itself reads from the stream), and
// takes the card's interrupt: a mode change reprograms the card in place, clock, coder and framer faults
// set the card's named events for the hardware event monitor.
//
// Results: 0 success; Open -1 (another board, or the card information), -3 no card, -4 several, -5
// interrupt, -6 event, 10 coder and 11 framer FPGA not loaded (10 | 11 both); Start 12 when the digital
// PLL does not lock; 1 for a value out of range; 22 for an EEPROM checksum error.
// Operations and the interrupt handler are serialised by one lock.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orbitrax/analysis/AnalysisTypes.h"
#include "orbitrax/options/ModulatorTables.h"
#include "orbitrax/options/OptionCardAccess.h"
#include "platform/Event.h"

namespace orbitrax {

// Delays counted in dummy reads of the control word, and polling limits; tests shorten them.
struct ModulatorTimings {
    int pulseReads = 250;         // after each half of the next-parameter pulse
    int doneWaitReads = 12500;    // between polls of an FPGA's done bit
    int donePolls = 100;
    int lockWaitReads = 125000;   // before and between polls of the digital PLL lock
    int lockPolls = 30;
    int nvramLowReads = 1250;     // chip select low after a word write
    int nvramHighReads = 12500;   // then high before polling ready
    int nvramPolls = 10000;
};

// The card's named events; each one's index is the value the hardware event monitor sends for it.
inline constexpr std::array<const char*, 12> kModulatorEventNames = {
    "KvrTest",          "KvrChangeMode", "KvrPll2Unlock",   "KvrPllUnlock",     "KvrDPllUnlock", "KvrFifoEmptyFull",
    "KvrDllU600Unlock", "KvrTsSyncLoss", "KvrIfftOverflow", "KvrDllU700Unlock", "EvKvrInt",      "KvrDPllLocked"};

class ModulatorCard {
public:
    static constexpr int kCoderNotLoaded = 10, kFramerNotLoaded = 11, kUnlocked = 12;
    static constexpr const char* kCoderFile = "U600.bit";
    static constexpr const char* kFramerFile = "U700.bit";

    ModulatorCard(std::shared_ptr<CKivaDriver> driver, OptionBoard fitted, ModulatorTimings timings = {});
    ~ModulatorCard();
    ModulatorCard(const ModulatorCard&) = delete;
    ModulatorCard& operator=(const ModulatorCard&) = delete;

    // The folder that holds U600.bit and U700.bit. Unset, the first open takes the working directory's
    // "kvr_config" folder.
    void SetConfigFolder(const std::string& folder);
    const std::string& ConfigFolder() const { return m_folder; }
    // Why the last open failed, in words (empty after a good open).
    std::string LastError() const;

    int Open();
    void Close();
    bool IsOpen() const;

    int SetChannel(int channel);  // 13 to 62, else 1
    int Channel() const;
    int SetRecordClock(int on);   // 0 or 1, else 1
    // Control word bits 6, 5 and 4 (record input, record input, ASI packet mode): 0 or 1, else 1.
    int SetControlBit(int bit, int value);
    void CopyParameters(const analysis::IsdbtInfo& info);

    int Start();
    void Stop();
    bool Running() const;

    void CalibrationModeOn();
    void CalibrationModeOff();
    void CalibrationSignal(bool on);
    int LoadCalibration();   // 0, or 22 (table reset to defaults)
    int StoreCalibration();
    // 1 for a channel outside 13 to 62, 2 for a value out of range; also programs the DAC and the
    // synthesisers for that channel at once.
    int SetCalibration(int channel, const CalRecord& record);
    int GetCalibration(int channel, CalRecord& record) const;

    // Low nibble of 1044, control word bits 31 to 24, 1040, coder 2292, framer 3108.
    std::array<uint8_t, 5> ReadVersions() const;
    bool DigitalPllLocked() const;

private:
    int LoadFpga(bool coder, const std::string& path);
    void Delay(int reads) const;
    void Write(uint32_t offset, uint32_t value) const { m_card.Write32(1, offset, value); }
    uint32_t Read(uint32_t offset) const { return m_card.Read32(1, offset); }
    void WriteControlWord();
    void FramerReset();
    void PulseNext();
    void ProgramChannel();
    void ProgramSynth(int device, uint64_t word, int bits);
    void ProgramDds(uint32_t word);
    void DacWrite(uint32_t reg, uint8_t value);
    void SetOutput(uint32_t bitsToClear, uint32_t bitsToSet);
    void OutputOff() { SetOutput(0x30, 0x40); }
    void EnableInterrupts();
    void StopLocked();
    void ProgramConfiguration();
    void ProgramTmcc(const analysis::IsdbtConfiguration& c);
    void ProgramLayers(const analysis::IsdbtConfiguration& c);
    void OnInterrupt();
    void SetEvent(const char* name);
    // The serial EEPROM.
    void NvramBit(bool bit);
    void NvramSelect(bool on);
    uint16_t NvramRead(uint32_t address);
    void NvramWrite(uint32_t address, uint16_t word);
    void NvramEnable(bool on);

    OptionCardAccess m_card;
    ModulatorTimings m_t;
    std::string m_folder;
    bool m_folderSet = false;
    std::string m_error;

    mutable std::mutex m_lock;
    int m_channel = 13;
    int m_recordClock = 0;
    uint32_t m_control = 0;    // BAR 0 control word shadow
    uint32_t m_dacLines = 0;   // register 1036 shadow
    uint32_t m_band = 0;       // register 1028 shadow
    analysis::IsdbtInfo m_params;
    CalibrationTable m_cal{};
    bool m_running = false;
    bool m_inInterrupt = false;
    std::vector<std::shared_ptr<platform::Event>> m_events;
};

}  // namespace orbitrax
