/*
 * Copies the instrument's state into a plain MenuContext, then works out from that copy whether a
 * command is enabled and ticked. UpdateCommand starts from enabled and not ticked, takes the tick
 * from the setting table if the id has a row there, and lets the switch override either value. The
 * rules see the instrument through the context alone, so an answer is only as fresh as the
 * snapshot it was given.
 */
#include "orbitrax/app/MenuUpdateRules.h"

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/CommandTable.h"
#include "orbitrax/engine/WindowMessages.h"

using namespace orbitrax;
using ts::StreamType;

MenuContext MenuContextOf(const CInstrument& instrument, bool toolbarVisible) {
    MenuContext c;
    c.recordMode = instrument.IsRecordMode();
    c.fileType = instrument.PlayStreamType();
    c.board = instrument.OptionBoard();
    c.toolbarVisible = toolbarVisible;
    c.ieee1394Connected = instrument.Ieee1394().Connected();
    c.settings = instrument.Settings();
    c.ieee1394 = instrument.Ieee1394().Stored();
    c.smpte310m = instrument.Smpte310m().Stored();
    c.modulator = instrument.Modulator().Stored();
    return c;
}

CommandUi UpdateCommand(uintptr_t id, const MenuContext& c) {
    CommandUi ui;
    // Has to come before the switch: a case that sets only `enabled` keeps this tick, while a case
    // that assigns `checked` replaces it. An id without a row stays unticked here.
    if (const SettingCommand* row = FindSettingCommand(id)) ui.checked = row->ticked(c);

    const InstrumentSettings& s = c.settings;
    const bool partial = c.fileType == StreamType::PartialTs;
    const bool port310m = c.Port310mMode();
    const bool univ = c.board == OptionBoard::UnivIf;
    switch (id) {
        case kCmdOpen:
        case kCmdPcrAccuracy:
            ui.enabled = !c.recordMode;
            break;
        case kCmdRecordSave:
        case kCmdTarget:
        case kCmdProbe:
            ui.enabled = c.recordMode;
            break;
        case kCmdClock:
            ui.enabled = !c.recordMode && !partial;
            break;
        case kCmdPacket188:
        case kCmdPacket204:
        case kCmdPacket208: {
            const int size = id == kCmdPacket188 ? 188 : id == kCmdPacket204 ? 204 : 208;
            // With the SMPTE 310M port in use 188 is the one size left to choose. The tick ignores
            // all this: with m_packetSize 204 and a PartialTs file the 204 item is disabled yet
            // ticked.
            ui.enabled = c.FilePacketSizeKnown() && !partial && (size == 188 || !port310m);
            ui.checked = s.m_packetSize == size;
            break;
        }
        case kCmdPacketNonTs:
            ui.enabled = !partial && !port310m;
            ui.checked = s.m_packetSize == 0;
            break;
        case kCmdSyncTsPacket:
            ui.enabled = c.fileType != StreamType::NonTs;
            break;
        case kCmdSyncSuperFrame:
            ui.enabled = c.fileType == StreamType::MTmcc && !port310m;
            break;
        case kCmdSyncNonTs:
            ui.enabled = !partial && !port310m;
            // Ticked for a partial file or a packet size of 0 even if m_sync holds another value.
            ui.checked = partial || s.m_sync == PlaySync::NonTs || s.m_packetSize == 0;
            break;
        case kCmdUpdateOn:
            ui.enabled = c.UpdatableFile();
            ui.checked = c.UpdatableFile() && s.m_update;
            break;
        case kCmdUpdateOff:
            // The exact opposite of the On item's tick, so one of the two is ticked at all times.
            // For a file that is not restamped that is Off, even with m_update stored as true.
            ui.checked = !(c.UpdatableFile() && s.m_update);
            break;
        case kCmdPcrInitial:
            ui.enabled = c.UpdatableFile() && s.m_update;
            break;
        case kCmdSourceOption:
            ui.enabled = c.board != OptionBoard::None;
            break;
        case kCmdLevelLvds:
            // LVDS and single-ended exclude each other in Record mode: choosing one disables the
            // other's item. Play mode leaves both free.
            ui.enabled = !(c.recordMode && s.m_singleEnded);
            break;
        case kCmdSingleEnd:
            ui.enabled = !(c.recordMode && s.m_level == SignalLevel::Lvds);
            break;
        case kCmdFormatSerial:
            ui.enabled = !(c.recordMode && !s.m_termination);
            break;
        case kCmdTerminationOff:
            ui.enabled = !(univ && s.m_singleEnded);
            break;
        case kCmd1394AsiByte:
            ui.enabled = !partial;
            // Builds on the table's tick. For a partial file Byte loses its tick and the Packet
            // case below gains one, while the stored format stays as it is.
            ui.checked = ui.checked && !partial;
            break;
        case kCmd1394AsiPacket:
            ui.checked = ui.checked || partial;
            break;
        case kCmdRfParameter:
            ui.enabled = !(c.recordMode && s.m_recordFromSpi);
            break;
        case kCmdModulatorAsiByte:
        case kCmdModulatorAsiPacket:
            ui.checked = c.modulator.m_asiFormat == (id == kCmdModulatorAsiByte ? AsiFormat::Byte : AsiFormat::Packet);
            break;
        case kCmdPortAsi:
            ui.checked = !c.smpte310m.m_port310m;
            break;
        case kCmdPort8Vsb:
        case kCmdPort16Vsb:
            // Compares two bools, the stored choice and "this is the 16VSB item". With m_vsb16
            // false the 8VSB item gives false == false and is ticked; with the ASI port chosen
            // neither is.
            ui.checked = c.smpte310m.m_port310m && c.smpte310m.m_vsb16 == (id == kCmdPort16Vsb);
            break;
        case kCmd310mAsiByte:
        case kCmd310mAsiPacket:
            ui.enabled = c.board == OptionBoard::Smpte310m && !c.smpte310m.m_port310m;
            break;
        case kCmdToolbar:
            ui.checked = c.toolbarVisible;
            break;
        case kCmd1394Connection:
            ui.checked = c.ieee1394Connected;
            break;
        case kCmdRecordMode:
            ui.checked = c.recordMode;
            break;
        case kCmdPlayMode:
            ui.checked = !c.recordMode;
            break;
        default:
            break;
    }
    return ui;
}
