// CInstrument: the preset record, written and read back with the load's side effects.
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/MessageQueue.h"

PresetRecord CInstrument::CurrentRecord() const {
    PresetRecord rec;
    rec.settings = m_s;
    rec.timePacketClockLocal = m_timePacketClock.ToLocal();
    rec.ieee1394 = m_ieee1394.Stored();
    rec.smpte310m = m_smpte310m.Stored();
    rec.modulator = m_modulator.Stored();
    return rec;
}

void CInstrument::Serialize(ArchiveWriter& ar) const {
    WritePresetRecord(ar, CurrentRecord());
}

void CInstrument::ApplyLoadedRecord(const PresetRecord& rec) {
    const int16_t standard = m_s.m_standard;
    m_s = rec.settings;
    // An analysis standard outside MPEG2..ATSC (a damaged or foreign file) would make a plain TS be taken
    // for one of the probe's own formats, already in the data file re-opened by the mode switch.
    if (m_s.m_standard < kStreamMpeg2 || m_s.m_standard > kStreamAtsc) m_s.m_standard = standard;
    m_ieee1394.Restore(rec.ieee1394);
    m_smpte310m.Restore(rec.smpte310m);
    m_modulator.Restore(rec.modulator);
}

// Positions 2 to 10 are in: the mode and the source take effect before the rest is read, so that the
// data file re-opened by the Play-mode switch gets its analysis overwritten by the record's values.
void CInstrument::ApplyModeAndSource(PresetRecord& rec) {
    const int wantRam = rec.settings.m_ramSource;
    ApplyLoadedRecord(rec);
    if (!m_s.m_recordMode) {
        if (m_systemMode != kModeFileList) m_systemMode = kModePlay;
        SendToMainWindow(orbitrax::CommandMessage(orbitrax::kCmdPlayMode));
    }
    if (wantRam) {
        m_s.m_ramSource = (m_engine->HasRamBuffer() || m_engine->AllocateRamBuffer() >= 0) ? 1 : 0;
        if (m_s.m_ramSource) m_ramReload = true;
    } else {
        m_engine->FreeRamBuffer();
        m_s.m_ramSource = 0;
    }
    // Whatever the switch changed is the base for the fields still to come.
    const int32_t version = rec.version;
    const uint64_t clock = rec.timePacketClockLocal;
    rec = CurrentRecord();
    rec.version = version;
    rec.timePacketClockLocal = clock;
}

int CInstrument::Serialize(ArchiveReader& ar) {
    PresetRecord rec = CurrentRecord();
    const uint64_t clockBefore = rec.timePacketClockLocal;
    const int rc = ReadPresetRecord(ar, rec, [this](PresetRecord& r) { ApplyModeAndSource(r); });
    // A packet size no output can have (a damaged or foreign file) would size the player's packet
    // buffer: the one in use stays.
    if (!ValidPacketSize(rec.settings.m_packetSize)) rec.settings.m_packetSize = m_s.m_packetSize;
    ApplyLoadedRecord(rec);
    if (rec.timePacketClockLocal != clockBefore)
        m_timePacketClock = CTimePacketClock::FromLocal(rec.timePacketClockLocal);
    if (rc != kArchiveOk) return rc;
    ApplyAfterLoad();
    return kArchiveOk;
}

void CInstrument::ApplyAfterLoad() {
    if (m_s.m_pcrStressOn && m_markStressPid) m_markStressPid(m_s.m_pcrStressPid, m_s.m_pcrStressPid2);
    if (m_s.m_recordMode) {
        const int edge = m_s.m_externalStartStop;
        m_engine->ArmExternalTrigger(edge == 1 || edge == 2 ? edge : 0);
    }
    if (m_optionBoard == kBoardNone) m_s.m_recordFromSpi = 1;
    if (m_optionBoard == kBoardBncIf && m_s.m_level == kLevelLvds) m_s.m_level = kLevelEcl;
    switch (m_optionBoard) {
        case kBoardIeee1394:
            m_engine->Disconnect1394();
            m_ieee1394.m_connected = 0;
            if (!m_s.m_recordMode) m_engine->Setup1394ForPlay();
            break;
        case kBoardSmpte310m:
            m_smpte310m.SetPort310m(m_smpte310m.m_port310m != 0);
            break;
        case kBoardIsdbTModulator:
            SendToMainWindow(orbitrax::ModulatorChannelMessage{orbitrax::ModulatorChannel::Show, m_modulator.m_channel}.ToMessage());
            break;
        default:
            break;
    }
    m_engine->ApplyClockSource(m_s.m_clockSource);
    if (m_s.m_recordMode) SendToMainWindow(orbitrax::CommandMessage(orbitrax::kCmdRecordMode));
}
