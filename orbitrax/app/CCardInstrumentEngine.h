#pragma once
// CInstrument's engine hooks over the card library and the clock programming: the clock source and
// rate go to the synthesisers, the external trigger and through-out to the board, and the input start
// programs the option interface with the record-side settings. The worker threads (input monitor,
// playback) and the RAM buffer are the engine's; the option cards with register layers of their own
// (IEEE 1394, ISDB-T modulator, SMPTE 310M) take their play and record set-ups from their blocks.

#include <functional>
#include <memory>
#include <string>

#include "orbitrax/app/InstrumentEngine.h"
#include "orbitrax/engine/CFileListRecordEngine.h"
#include "orbitrax/engine/CPlayEngine.h"
#include "orbitrax/engine/CRamBuffer.h"
#include "orbitrax/engine/CRecordEngine.h"
#include "orbitrax/engine/CRecordSource.h"

class CInstrument;

namespace orbitrax {
class CCardLibrary;
class CClockProgrammer;
}  // namespace orbitrax

class CCardInstrumentEngine : public NullInstrumentEngine {
public:
    CCardInstrumentEngine(CInstrument& instrument, orbitrax::CCardLibrary& card,
                         orbitrax::CClockProgrammer& clock, std::function<std::string()> inputPortStatus = {});
    ~CCardInstrumentEngine() override;

    // Programs the option interface and the card for record from the settings and starts the record
    // thread (input monitor); the stop ends the thread and the record pump.
    int StartInputMonitor() override;
    int StopInputMonitor() override;
    int RequestCapture(const orbitrax::CaptureSettings& settings) override;
    bool CaptureRunning() const override { return m_recorder.Capturing(); }
    uint64_t CapturesStarted() const override { return m_recorder.CapturesStarted(); }
    void StopCapture() override { m_recorder.StopCapture(); }
    bool TriggerCapture() override { return m_recorder.Trigger(); }
    bool CaptureWaitsForTrigger() const override { return m_recorder.WaitingForTrigger(); }
    void SetRecordStandard(ts::StreamType standard) override { m_recorder.SetStandard(standard); }
    void RestartInputDetection() override { m_recorder.RestartDetection(); }
    uint64_t MeasuredInputRate() const override { return m_recordSource.MeasuredRate(); }
    orbitrax::InputFacts InputFacts() const override { return m_recorder.Facts(); }
    orbitrax::InputTables InputTables() const override { return m_recorder.Tables(); }
    std::string InputPortStatus() const override { return m_inputPortStatus ? m_inputPortStatus() : std::string(); }
    int ApplyClockSource(orbitrax::ClockSource source) override;
    int ProgramRate(uint32_t& num, uint32_t& den) override;
    int RateToRatio(double mbps, uint32_t& num, uint32_t& den) override;
    int ArmExternalTrigger(TriggerEdge edge) override;
    int SetThroughOut(bool on) override;
    int Disconnect1394() override;
    int Setup1394ForPlay() override;

    int AllocateRamBuffer() override;
    void FreeRamBuffer() override;
    bool HasRamBuffer() const override { return m_ram.Allocated(); }
    uint8_t* RamBufferData(uint64_t& size) override;
    std::string RamBufferError() const override { return m_ramError; }

    int StartPlayback(const orbitrax::PlaySettings& settings, const orbitrax::PlayModeSettings& mode) override;
    int StopPlayback() override;
    int PausePlayback() override;
    bool PlaybackRunning() const override { return m_player && m_player->Playing() && !m_player->Draining(); }
    uint64_t PlaybackPacketsInPass() const override { return m_player ? m_player->PacketsInPass() : 0; }
    bool PlaybackRamReload() const override { return !m_player || m_player->RamReload(); }
    bool ClockUnlocked() override;

    int StartFileListRecord(const orbitrax::FileListRecordSettings& settings) override;
    void StopFileListRecord() override;
    bool FileListRecordRunning() const override { return m_listRecorder.Running(); }
    orbitrax::FileListPosition FileListRecordPosition() const override { return m_listRecorder.Position(); }
    bool FileListPlayRunning() const override { return m_player && m_player->PlayingFileList(); }
    orbitrax::FileListPosition FileListPlayPosition() const override;

    // The record FIFO overflowed (the hardware event monitor's thread): a capture is told to stop; a
    // file-list record only when the instrument logs its errors (else it records on past the loss).
    bool CaptureRecording() const { return m_recorder.Capturing() || m_listRecorder.Running(); }
    void StopCaptureForOverflow();

private:
    // Clock, mode word, option interface and external trigger for record (input monitor, file-list record).
    int ConfigureCardForRecord();
    int ProgramPlayClock(const orbitrax::PlaySettings& settings, const orbitrax::PlayModeSettings& mode);
    int SetupOptionPortForPlay();

    CInstrument& m_inst;
    orbitrax::CCardLibrary& m_card;
    orbitrax::CClockProgrammer& m_clock;
    orbitrax::CRamBuffer m_ram;
    std::string m_ramError;
    std::unique_ptr<orbitrax::CPlayEngine> m_player;
    std::function<std::string()> m_inputPortStatus;
    orbitrax::CCardRecordSource m_recordSource;
    orbitrax::CRecordEngine m_recorder;
    orbitrax::CFileListRecordEngine m_listRecorder;
};
