#pragma once
// The card library ("KIVADRIVER"): the only code that touches the instrument's boards. It opens the main
// I/O board through a CKivaDriver, owns its registers' shadows, takes its interrupt (rate measurement,
// FIFO and trigger events), drives the option board's control register and runs the two DMA pumps that
// move stream data between host memory and the board's FIFOs. Results: 0 (or a positive value) for
// success, negative codes for failure; nothing here throws.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "orbitrax/engine/CKivaDriver.h"
#include "orbitrax/engine/OptionInterface.h"
#include "platform/Event.h"
#include "platform/ThreadPriority.h"

namespace orbitrax {

constexpr uint32_t kKivaVendorId = 0x1556;
constexpr uint32_t kMainBoardDeviceId = 0x5555;
constexpr uint32_t kOptionDeviceIdFirst = 0x5556;  // ASI; 0x555C is the SMPTE 310M board

// Main board register offsets (address space 0) and bridge offsets (address space 1).
namespace kiva {
constexpr int kBoardSpace = 0;
constexpr int kBridgeSpace = 1;
constexpr uint32_t kRegDividerHigh = 0, kRegDividerLow = 4, kRegClockControl = 8, kRegSynthBus = 12;
constexpr uint32_t kRegIntEnable = 16, kRegArm = 20, kRegPumpStop = 24, kRegOpen = 28;
constexpr uint32_t kRegDirection = 32, kRegFifoControl = 36, kRegMode = 40, kRegTimeCounter = 48;
constexpr uint32_t kRegIntStatus = 52, kRegRecordLevel = 56, kRegPlayLevel = 60, kRegIntAck = 64;
constexpr uint32_t kRegIdentity = 68, kRegDmaRelease = 72;
constexpr uint32_t kBridgeConfig = 4, kBridgeRecordAddr = 72, kBridgeRecordCtrl = 76;
constexpr uint32_t kBridgePlayAddr = 80, kBridgePlayCtrl = 84;
constexpr uint32_t kOptionControl = 64;  // option board, address space 0

// Interrupt bits (offsets 16 and 52).
constexpr uint32_t kIntPlayEmpty = 1u << 0, kIntRecordFull = 1u << 1, kIntExtTrigger = 1u << 2,
                   kIntRateTick = 1u << 3, kIntAllSources = 0xF;
constexpr uint32_t kAlarmBit6 = 1u << 6, kAlarmBit7 = 1u << 7;

constexpr std::size_t kFifoSize = 8u << 20;
constexpr std::size_t kBlockBytes = 4096;
constexpr std::size_t kBlockWords = kBlockBytes / 4;
}  // namespace kiva

// Bits of the stream mode word (offset 40) that have their own setter. The value passed to SetModeBit
// is the bit's value as the board reads it (so "packet sync on" is SetModeBit(NoSyncPulse, false)).
enum class ModeBit : int {
    Update = 0,
    ExtTrigger = 1,
    IgnoreDvalid = 4,   // record: D-valid ignored
    SuperFrameSync = 5,
    IsdbtOutput = 6,
    OutputDisable = 7,  // play: SPI output off (and PartialTS); record: source is the SPI input
    NoSyncPulse = 9,
    FallingEdge = 10,
    Pause = 11,
    Ieee1394 = 12,
};

enum class PumpDirection : int { Play = 0, Record = 1 };

// Every time-out of the library, so that tests can shorten them.
struct CardTimings {
    int readTimeoutMs = 1000;        // ReadBlock's wait for one buffer
    int noSignalAfterTimeouts = 10;  // time-outs in a row before "KivaNoSignalEvent" is pulsed
    int stopTimeoutMs = 30000;       // StopPump's wait for its thread
    int pumpStartTimeoutMs = 10000;  // StartPump's wait for the thread's start signal
    int pollMicroseconds = 1000;     // pause between polls of a FIFO level or transfer flag
    // The play pump's pause while the FIFO has no room for a block (0: pollMicroseconds). The FIFO
    // holds a quarter of a second even at 250 Mbit/s and the board drains it in steps of milliseconds,
    // so a look every 20 ms keeps it as good as full for a twentieth of the wake-ups of polling every
    // millisecond. A stop ends the pause at once.
    int fullFifoWaitMs = 20;
};

// Where the library's log lines and error beeps go (the program routes them to its trace and sound).
struct CardSinks {
    std::function<void(const std::string& line)> log;
    std::function<void()> errorBeep;
    // Creates a named event; tests replace it to make creation fail.
    std::function<std::shared_ptr<platform::Event>(const std::string& name)> createEvent;
};

class CCardLibrary {
public:
    explicit CCardLibrary(std::shared_ptr<CKivaDriver> driver, CardTimings timings = {}, CardSinks sinks = {});
    ~CCardLibrary();  // stops the pumps and closes the card
    CCardLibrary(const CCardLibrary&) = delete;
    CCardLibrary& operator=(const CCardLibrary&) = delete;

    // 1 when already open, 0 when opened, else -1 (driver or lock), -3 (no board or unusable driver),
    // -4 (more than one main board), -5 (interrupt), -6 (an event cannot be created).
    int OpenCard();
    int CloseCard();
    bool IsOpen() const;

    ::orbitrax::OptionBoard OptionBoard() const;
    int MainBoardVersions(uint32_t& hardware, uint32_t& code);
    // -1 when the option board cannot be opened; 0 and 0 with no board.
    int OptionBoardVersions(uint32_t& hardware, uint32_t& code);

    int ReadRegister(int space, uint32_t offset, uint32_t& value);
    int WriteRegister(int space, uint32_t offset, uint32_t value);
    int EnableInterrupts(uint32_t bits);
    int DisableInterrupts(uint32_t bits);
    uint32_t InterruptEnableShadow() const;

    // interval and width 16..255 or 0, width <= interval: -1 interval out of range, -2 width.
    int SetStreamFormat(uint32_t interval, uint32_t width, bool forceOther);
    int SetModeBit(ModeBit bit, bool value);
    uint32_t ModeWord() const;
    int ArmExternalTrigger(bool on);
    bool IsExternalTriggerArmed() const;

    // Option setters: each does nothing (and returns 0) when the board it is for is not fitted or cannot
    // be opened.
    int SetOptionLevel(SignalLevel level, bool termination);         // Univ I/F, BNC I/F
    int SetOptionSerialFormat(bool serial);                           // Univ I/F bit 3
    int SetOptionClockEdge(bool falling);                             // Univ I/F, BNC I/F bit 15
    int SetOptionTermination(bool on);                                // Univ I/F, BNC I/F bit 2
    int SetOptionReceiveSingleEnded(bool singleEnded);                // Univ I/F bit 1
    int SetOptionRecordPsync(bool on);                                // Univ I/F, BNC I/F bit 4
    int SetOptionThroughOut(bool on);                                 // ASI bit 5, DHEI bits 9 and 10
    int SetOptionExpansionIn(bool on);                                // DHEI bit 8
    int SetOptionDheiBit4(bool on);                                   // DHEI bit 4
    int SetOptionPiClock(int multiplier);                             // Univ I/F: 1, 2, 4 or 8
    int SetAsiFormat(bool packet);                                    // ASI bit 4 with strobe
    int SetOptionPumpDirection(bool play);                            // all but ASI, bit 0

    // -4 when that direction already runs; -1..-3 when its thread cannot be set up.
    int StartPump(PumpDirection direction);
    // 0, or -1 when the thread did not end within the stop time-out (after an error beep).
    int StopPump(PumpDirection direction);
    bool PumpRunning(PumpDirection direction) const;

    // Hands words to the play pump; blocks while the pump is full or paused. 0, or a negative code when
    // the play pump is not running or stops meanwhile.
    int WriteWords(const uint32_t* words, std::size_t count);
    // Every whole block handed to the play pump has been moved into the board's FIFO (true when no play
    // pump runs). A partly filled block stays with the pump until it is completed.
    bool PlayPumpDrained() const;
    // Recorded data: returns the number of bytes (or words) delivered; fewer (down to 0) when the record
    // pump stops; a negative code when it is not running.
    int ReadBlock(uint32_t* block);  // one 4096-byte block
    long ReadWords(uint32_t* words, std::size_t count);
    long ReadBytes(uint8_t* bytes, std::size_t count);

    int SetPause(bool on);
    // The priority of a running pump's thread (idle while a playback is paused, highest when it resumes).
    // 0, or -1 when that pump does not run.
    int SetPumpPriority(PumpDirection direction, platform::ThreadPriority priority);
    bool Paused() const;
    // Bit/s of the running stream, from the last ten rate ticks.
    uint64_t MeasuredRate() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

}  // namespace orbitrax
