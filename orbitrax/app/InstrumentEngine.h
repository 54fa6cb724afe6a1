#pragma once
// What CInstrument needs from the layers below it: the play and record engines, the clock programming
// and the card library. The engine issues fill this in; until then NullInstrumentEngine accepts every
// request, so the settings behave and the card stays as it is.

#include <cstdint>
#include <string>

#include "orbitrax/app/InstrumentSettings.h"
#include "orbitrax/engine/CInputMonitor.h"
#include "orbitrax/engine/FileListRecord.h"
#include "orbitrax/engine/PlayCardSetup.h"
#include "orbitrax/engine/PlaySettings.h"
#include "orbitrax/engine/RecordCapture.h"

class InstrumentEngine {
public:
    virtual ~InstrumentEngine() = default;

    // Record mode: the input monitor reads the option-interface fields when it starts.
    virtual int StopInputMonitor() = 0;
    virtual int StartInputMonitor() = 0;

    // Clock programming (0 or a negative code). ProgramRate may change the ratio to the one that the
    // synthesiser really makes.
    virtual int ApplyClockSource(orbitrax::ClockSource source) = 0;
    virtual int ProgramRate(uint32_t& num, uint32_t& den) = 0;
    // A rate in Mbit/s as a ratio of 27 Mbit/s; negative when it cannot be converted.
    virtual int RateToRatio(double mbps, uint32_t& num, uint32_t& den) = 0;

    // RAM mode buffer: allocate and lock one (0, or negative when it cannot be had), or free it.
    virtual int AllocateRamBuffer() = 0;
    virtual void FreeRamBuffer() = 0;
    virtual bool HasRamBuffer() const = 0;

    // Card: the external start/stop input armed for an edge (or disarmed); the option's through-out now.
    virtual int ArmExternalTrigger(TriggerEdge edge) = 0;
    virtual int SetThroughOut(bool on) = 0;

    // IEEE 1394 option: drop any connection; set the port up for playing.
    virtual int Disconnect1394() = 0;
    virtual int Setup1394ForPlay() = 0;

    // Playback: the card configured for it (clock, mode word, option port) and the play thread started
    // with the settings; 0 or a negative code. Stop waits for the thread; Pause toggles and returns the
    // engine's run state (0 stopped, 1 running, 2 paused).
    virtual int StartPlayback(const orbitrax::PlaySettings&, const orbitrax::PlayModeSettings&) { return 0; }
    virtual int StopPlayback() { return 0; }
    virtual int PausePlayback() { return 0; }
    virtual bool PlaybackRunning() const { return false; }
    virtual uint64_t PlaybackPacketsInPass() const { return 0; }
    // Whether the RAM copy must be loaded again at the next start.
    virtual bool PlaybackRamReload() const { return true; }
    // The RAM buffer and its locked size (null, 0 without one); the system's text of the last refusal.
    virtual uint8_t* RamBufferData(uint64_t& size) {
        size = 0;
        return nullptr;
    }
    virtual std::string RamBufferError() const { return {}; }
    // The board's clock alarms (bits 6 and 7 of the interrupt status): true while unlocked.
    virtual bool ClockUnlocked() { return false; }

    // Record mode (the record thread of StartInputMonitor): a capture handed to the thread (0, or -1 when
    // no monitor runs), whether the thread runs one, its stop, its trigger (true when taken), and what
    // the monitor knows of the input.
    virtual int RequestCapture(const orbitrax::CaptureSettings&) { return -1; }
    virtual bool CaptureRunning() const { return false; }
    virtual uint64_t CapturesStarted() const { return 0; }  // captures the record thread has taken
    virtual void StopCapture() {}
    virtual bool TriggerCapture() { return false; }
    virtual bool CaptureWaitsForTrigger() const { return false; }
    virtual void SetRecordStandard(ts::StreamType) {}
    virtual void RestartInputDetection() {}
    virtual uint64_t MeasuredInputRate() const { return 0; }
    virtual orbitrax::InputFacts InputFacts() const { return {}; }
    virtual orbitrax::InputTables InputTables() const { return {}; }
    // What the record port has to say beside the rate ("" when nothing).
    virtual std::string InputPortStatus() const { return {}; }

    // Loop-record mode: the file-list record thread, started after the card is configured for record
    // (0, -1 while the monitor or a run goes on, or the configuration's code), its stop and where it
    // writes. File-list play is a playback whose settings carry the list (StartPlayback).
    virtual int StartFileListRecord(const orbitrax::FileListRecordSettings&) { return -1; }
    virtual void StopFileListRecord() {}
    virtual bool FileListRecordRunning() const { return false; }
    virtual orbitrax::FileListPosition FileListRecordPosition() const { return {}; }
    virtual bool FileListPlayRunning() const { return false; }
    virtual orbitrax::FileListPosition FileListPlayPosition() const { return {}; }
};

class NullInstrumentEngine : public InstrumentEngine {
public:
    int StopInputMonitor() override { return 0; }
    int StartInputMonitor() override { return 0; }
    int ApplyClockSource(orbitrax::ClockSource) override { return 0; }
    int ProgramRate(uint32_t&, uint32_t&) override { return 0; }
    int RateToRatio(double mbps, uint32_t& num, uint32_t& den) override;
    int AllocateRamBuffer() override {
        m_ram = true;
        return 0;
    }
    void FreeRamBuffer() override { m_ram = false; }
    bool HasRamBuffer() const override { return m_ram; }
    int ArmExternalTrigger(TriggerEdge) override { return 0; }
    int SetThroughOut(bool) override { return 0; }
    int Disconnect1394() override { return 0; }
    int Setup1394ForPlay() override { return 0; }

private:
    bool m_ram = false;
};
