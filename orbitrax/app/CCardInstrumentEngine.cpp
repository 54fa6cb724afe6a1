/*
 * Turns the instrument's settings into card and clock programming, and runs the play, monitor and
 * file-list record engines on top of it. Each start configures the card first and starts its
 * worker only if that succeeded. The input monitor and the file-list recorder share one record
 * source, so each start refuses while the other runs. The player is created by the first
 * StartPlayback and kept, which is why the playback methods cope with there being none. Events
 * from the workers return to the main window through the instrument, either posted or sent.
 */
#include "orbitrax/app/CCardInstrumentEngine.h"

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/CCardLibrary.h"
#include "orbitrax/engine/CClockProgrammer.h"
#include "orbitrax/engine/CHardwareMonitor.h"
#include "orbitrax/engine/RateRatio.h"

// Both recorders are given m_recordSource, so it must stay declared before them: members are built
// in declaration order and destroyed in reverse. The sinks capture this and call m_inst, so the
// instrument has to outlive the engine.
CCardInstrumentEngine::CCardInstrumentEngine(CInstrument& instrument, orbitrax::CCardLibrary& card,
                                             orbitrax::CClockProgrammer& clock,
                                             std::function<std::string()> inputPortStatus)
    : m_inst(instrument),
      m_card(card),
      m_clock(clock),
      m_inputPortStatus(std::move(inputPortStatus)),
      m_recordSource(card),
      m_recorder(m_recordSource,
                 orbitrax::RecordEngineSinks{[this](platform::Message m) { m_inst.PostToMainWindow(m); },
                                             [this](platform::Message m) { m_inst.SendToMainWindow(m); }}),
      m_listRecorder(
          m_recordSource,
          orbitrax::CaptureSinks{
              [this](orbitrax::EngineEventMessage e) { m_inst.PostToMainWindow(e.ToMessage()); },
              [this](orbitrax::EngineEventMessage e) { m_inst.SendToMainWindow(e.ToMessage()); }}) {}

// The recorders are stopped while all members still exist, since they read through m_recordSource
// and report through m_inst.
CCardInstrumentEngine::~CCardInstrumentEngine() {
    m_listRecorder.Stop(1);
    m_recorder.Stop(1);
}

// The reader ends before the record pump it reads from. StopFileListRecord keeps the same order.
int CCardInstrumentEngine::StopInputMonitor() {
    m_recorder.Stop();
    m_card.StopPump(orbitrax::PumpDirection::Record);
    return 0;
}

int CCardInstrumentEngine::RequestCapture(const orbitrax::CaptureSettings& settings) {
    // A capture is taken by the running input monitor, so without one the request is refused. The
    // settings go in before the request, so that the capture starts with them and not with the
    // previous ones.
    if (!m_recorder.Running()) return -1;
    m_recorder.SetCapture(settings);
    m_recorder.RequestCapture();
    return 0;
}

int CCardInstrumentEngine::StartInputMonitor() {
    if (m_listRecorder.Running()) return -1;  // both would read the record pump
    // The card is configured even when the monitor already runs, so calling this again is how
    // changed settings reach the hardware. A negative code from the card is passed on, while a
    // failed thread start becomes -1.
    const int rc = ConfigureCardForRecord();
    if (rc < 0) return rc;
    // A running monitor synchronises again with the standard; otherwise the thread starts with it.
    if (m_recorder.Running()) {
        m_recorder.SetStandard(m_inst.Settings().m_standard);
        return 0;
    }
    return m_recorder.Start(m_inst.Settings().m_standard) < 0 ? -1 : 0;
}

int CCardInstrumentEngine::StartFileListRecord(const orbitrax::FileListRecordSettings& settings) {
    if (m_recorder.Running() || m_listRecorder.Running()) return -1;
    const int rc = ConfigureCardForRecord();
    if (rc < 0) return rc;
    return m_listRecorder.Start(settings);
}

void CCardInstrumentEngine::StopFileListRecord() {
    m_listRecorder.Stop();
    m_card.StopPump(orbitrax::PumpDirection::Record);
}

void CCardInstrumentEngine::StopCaptureForOverflow() {
    // The two recorders never run together, so a running file-list record settles which one the
    // overflow belongs to and m_recorder is left alone.
    if (m_listRecorder.Running()) {
        if (m_inst.FileList().Logging()) m_listRecorder.Stop();
        return;
    }
    m_recorder.StopCapture();
}

orbitrax::FileListPosition CCardInstrumentEngine::FileListPlayPosition() const {
    return m_player ? m_player->FileListPlayPosition() : orbitrax::FileListPosition{};
}

// Each step runs only if the one before gave no negative code, so the first failure ends the chain
// and is returned; the steps already done stay in effect. Positive results become 0. The play pump
// is stopped first, so starting any record ends a running play pump.
int CCardInstrumentEngine::ConfigureCardForRecord() {
    m_card.StopPump(orbitrax::PumpDirection::Play);
    m_inst.PrepareOptionInputStart();
    const InstrumentSettings& s = m_inst.Settings();
    // Each option setter does nothing on a board it is not for.
    int rc = m_card.SetOptionLevel(s.m_level, s.m_termination);
    if (rc >= 0) rc = m_card.SetOptionSerialFormat(s.m_format == DataFormat::Serial);
    // The setter takes the opposite sense of the setting: m_clockRising true passes false. The
    // play set-up inverts it in the same way.
    if (rc >= 0) rc = m_card.SetOptionClockEdge(!s.m_clockRising);
    if (rc >= 0) rc = m_card.SetOptionTermination(s.m_termination);
    if (rc >= 0) rc = m_card.SetOptionReceiveSingleEnded(s.m_singleEnded);
    if (rc >= 0) rc = m_card.SetOptionRecordPsync(s.m_usePsync);
    if (rc >= 0) rc = m_card.SetOptionExpansionIn(s.m_expansionIn);
    if (rc >= 0) rc = m_card.SetOptionThroughOut(s.m_throughOut);
    // The multiplier from m_piClock counts only for an ISDB-T file; anything else gets 1, so an
    // old value cannot linger on the board.
    if (rc >= 0) rc = m_card.SetOptionPiClock(s.m_isdbtFile ? PiMultiplier(s.m_piClock) : 1);
    if (rc >= 0) rc = m_card.SetModeBit(orbitrax::ModeBit::IgnoreDvalid, s.m_ignoreDvalid);
    if (rc >= 0) rc = m_card.SetModeBit(orbitrax::ModeBit::OutputDisable, s.m_recordFromSpi);
    // The option cards with a register layer take their record set-up from their blocks.
    if (rc >= 0 && m_inst.OptionBoard() == orbitrax::OptionBoard::Smpte310m) rc = m_inst.Smpte310m().ApplyForRecord();
    if (rc >= 0 && m_inst.OptionBoard() == orbitrax::OptionBoard::IsdbtModulator) rc = m_inst.Modulator().ApplyForRecord();
    if (rc >= 0 && m_inst.OptionBoard() == orbitrax::OptionBoard::Ieee1394) rc = m_inst.Ieee1394().ApplyForRecord();
    // The trigger bit is cleared before the clock is touched, and arming comes last, so a trigger
    // is armed only when every earlier step succeeded.
    if (rc >= 0) rc = m_card.SetModeBit(orbitrax::ModeBit::ExtTrigger, false);
    // The input side runs from the internal reference whatever clock source the settings name.
    // With the ISDB-T modulator fitted, this step is skipped.
    if (rc >= 0 && m_inst.OptionBoard() != orbitrax::OptionBoard::IsdbtModulator)
        rc = m_clock.ProgramReferenceClock(orbitrax::ClockSource::Internal, orbitrax::RateRatio{}, false);
    if (rc >= 0) rc = ArmExternalTrigger(s.m_externalStartStop);
    return rc < 0 ? rc : 0;
}

int CCardInstrumentEngine::ApplyClockSource(orbitrax::ClockSource source) {
    const InstrumentSettings& s = m_inst.Settings();
    const orbitrax::RateRatio rate{s.m_rateNum, s.m_rateDen};
    return m_clock.ProgramReferenceClock(source, rate, m_inst.Is310mPortMode());
}

// The arguments work both ways: they carry the wanted ratio in and the ratio really made out. On
// failure they keep the caller's values, because the result is collected in a local first.
int CCardInstrumentEngine::ProgramRate(uint32_t& num, uint32_t& den) {
    orbitrax::RateRatio made;
    const int rc = orbitrax::ProgramPlayRate(m_clock, num, den, made);
    if (rc < 0) return rc;
    num = made.num;
    den = made.den;
    return 0;
}

// The outputs are written only on success, so a caller may pass its current ratio and keep it when
// the rate is refused.
int CCardInstrumentEngine::RateToRatio(double mbps, uint32_t& num, uint32_t& den) {
    orbitrax::RateRatio r;
    const int rc = orbitrax::RateToRatio(mbps, r);
    if (rc < 0) return rc;
    num = r.num;
    den = r.den;
    return 0;
}

int CCardInstrumentEngine::ArmExternalTrigger(TriggerEdge edge) {
    if (edge == TriggerEdge::Rising || edge == TriggerEdge::Falling) {
        // The edge is chosen before arming, so that the trigger never waits on the previous edge.
        // Falling, for example, sets FallingEdge to true and then arms; a value that is neither
        // edge disarms and leaves the bit as it was.
        const int rc = m_card.SetModeBit(orbitrax::ModeBit::FallingEdge, edge == TriggerEdge::Falling);
        if (rc < 0) return rc;
        return m_card.ArmExternalTrigger(true);
    }
    return m_card.ArmExternalTrigger(false);
}

int CCardInstrumentEngine::SetThroughOut(bool on) {
    return m_card.SetOptionThroughOut(on);
}

int CCardInstrumentEngine::Disconnect1394() { return m_inst.Ieee1394().Disconnect(); }

int CCardInstrumentEngine::Setup1394ForPlay() { return m_inst.Ieee1394().ApplyForPlay(); }

// ---- RAM buffer ----

int CCardInstrumentEngine::AllocateRamBuffer() {
    // Clearing the text first keeps RamBufferError to the latest attempt, so it is not left over
    // from an earlier failure.
    m_ramError.clear();
    if (m_ram.Allocate(m_ramError) < 0) return -1;
    return 0;
}

void CCardInstrumentEngine::FreeRamBuffer() {
    // The player stops before the memory goes, so that a play fed from this buffer cannot read it
    // after the free.
    if (m_player) m_player->Stop();
    m_ram.Free();
}

uint8_t* CCardInstrumentEngine::RamBufferData(uint64_t& size) {
    size = m_ram.LockedSize();
    return m_ram.Data();
}

// ---- Playback ----

int CCardInstrumentEngine::ProgramPlayClock(const orbitrax::PlaySettings& settings,
                                           const orbitrax::PlayModeSettings&) {
    const InstrumentSettings& s = m_inst.Settings();
    // An internal-reference play overrides the clock source of the settings for this start only;
    // the settings are not changed. The reference is programmed before the rate.
    const orbitrax::ClockSource source = settings.internalReference ? orbitrax::ClockSource::Internal : s.m_clockSource;
    int rc = m_clock.ProgramReferenceClock(source, settings.synthRate, m_inst.Is310mPortMode());
    if (rc < 0) return rc;
    // In SMPTE 310M port mode the play start programs the synthesiser undoubled, so that the 310M
    // clock-control value stays as the reference set it.
    orbitrax::RateRatio made;
    return orbitrax::ProgramPlayRate(m_clock, settings.synthRate.num, settings.synthRate.den, made,
                                     !m_inst.Is310mPortMode());
}

// Run as a hook by the card's play configuration. A fitted board without a case here needs no
// set-up and gives 0; within a case the first negative code skips the remaining steps and is
// returned.
int CCardInstrumentEngine::SetupOptionPortForPlay() {
    const InstrumentSettings& s = m_inst.Settings();
    int rc = 0;
    switch (m_inst.OptionBoard()) {
        case orbitrax::OptionBoard::Asi:
            rc = m_card.SetAsiFormat(s.m_asiFormat == AsiFormat::Packet);
            if (rc >= 0) rc = m_card.SetOptionThroughOut(s.m_throughOut);
            break;
        case orbitrax::OptionBoard::UnivIf:
            rc = m_card.SetOptionLevel(s.m_level, s.m_termination);
            if (rc >= 0) rc = m_card.SetOptionSerialFormat(s.m_format == DataFormat::Serial);
            if (rc >= 0) rc = m_card.SetOptionClockEdge(!s.m_clockRising);
            if (rc >= 0) rc = m_card.SetOptionPiClock(s.m_isdbtFile ? PiMultiplier(s.m_piClock) : 1);
            break;
        case orbitrax::OptionBoard::BncIf:
            rc = m_card.SetOptionLevel(s.m_level, s.m_termination);
            if (rc >= 0) rc = m_card.SetOptionClockEdge(!s.m_clockRising);
            break;
        case orbitrax::OptionBoard::Dhei:
            rc = m_card.SetOptionThroughOut(s.m_throughOut);
            if (rc >= 0) rc = m_card.SetOptionDheiBit4(true);
            break;
        case orbitrax::OptionBoard::Ieee1394:
            rc = Setup1394ForPlay();
            break;
        case orbitrax::OptionBoard::IsdbtModulator:
            rc = m_inst.Modulator().ApplyForPlay();
            break;
        case orbitrax::OptionBoard::Smpte310m:
            rc = m_inst.Smpte310m().ApplyForPlay();
            break;
        default:
            break;
    }
    return rc < 0 ? rc : 0;
}

int CCardInstrumentEngine::StartPlayback(const orbitrax::PlaySettings& settings,
                                        const orbitrax::PlayModeSettings& mode) {
    if (!m_player) {
        orbitrax::PlayEngineSinks sinks;
        sinks.post = [this](orbitrax::EngineEventMessage event) {
            m_inst.PostToMainWindow(event.ToMessage());
        };
        sinks.send = [this](orbitrax::EngineEventMessage event) {
            m_inst.SendToMainWindow(event.ToMessage());
        };
        m_player = std::make_unique<orbitrax::CPlayEngine>(m_card, sinks);
    }
    orbitrax::PlayCardHooks hooks;
    // The hooks hold settings and mode by reference, so they are good only during this call. They
    // must not be stored in the player, which lives on after it.
    hooks.programClock = [&] { return ProgramPlayClock(settings, mode); };
    hooks.optionPort = [this] { return SetupOptionPortForPlay(); };
    // A file-list play needs its start inside the list.
    if (!settings.fileList.empty())
        hooks.fileListSetup = [&settings] {
            // With three entries, a start at entry 2 passes and one at entry 3 gives -1. The hook
            // is set only for a non-empty list, so a plain play skips this check.
            return settings.fileListStart.entry < settings.fileList.size() ? 0 : -1;
        };
    int rc = orbitrax::ConfigureCardForPlay(m_card, mode, hooks);
    if (rc < 0) return rc;
    if (m_inst.OptionBoard() == orbitrax::OptionBoard::UnivIf && m_inst.PlayStreamType() == ts::StreamType::IsdbT)
        m_card.SetModeBit(orbitrax::ModeBit::IsdbtOutput, m_inst.Settings().m_isdbtFile);
    return m_player->Start(settings);
}

int CCardInstrumentEngine::StopPlayback() {
    // The modulator is told before the player stops. This happens even when no player exists, in
    // which case the result is 0.
    if (m_inst.OptionBoard() == orbitrax::OptionBoard::IsdbtModulator) m_inst.Modulator().StopPlaying();
    return m_player ? m_player->Stop() : 0;
}

int CCardInstrumentEngine::PausePlayback() {
    // The same call pauses and resumes, and the returned state tells which happened: kPlayRunning
    // means that play goes on again.
    const int rc = m_player ? m_player->Pause() : 0;
    // The end of a pause restarts the 310M output with a fresh strobe.
    if (rc == orbitrax::kPlayRunning && m_inst.OptionBoard() == orbitrax::OptionBoard::Smpte310m)
        m_inst.Smpte310m().EndOfPause();
    return rc;
}

bool CCardInstrumentEngine::ClockUnlocked() {
    uint32_t status = 0;
    // A failed register read answers false, so a read error is not shown as a lost clock.
    // Otherwise either alarm bit alone is enough for true.
    if (m_card.ReadRegister(orbitrax::kiva::kBoardSpace, orbitrax::kiva::kRegIntStatus, status) < 0) return false;
    return (status & (orbitrax::kiva::kAlarmBit6 | orbitrax::kiva::kAlarmBit7)) != 0;
}
