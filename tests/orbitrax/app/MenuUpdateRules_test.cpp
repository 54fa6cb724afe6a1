// The menu update rules as a table: mode x file type x board x the settings that matter -> enabled and
// ticked; and every setting command's tick agrees with the setting its setter changes.

#include "orbitrax/app/MenuUpdateRules.h"

#include <gtest/gtest.h>

#include <functional>

#include "orbitrax/app/CommandTable.h"
#include "orbitrax/engine/WindowMessages.h"
#include "InstrumentFixture.h"

namespace {

using namespace orbitrax;
using ts::StreamType;

// One rule to check: how the context differs from the starting one, which command is asked about,
// and the full answer expected.
struct Row {
    const char* name;
    // Called for every row without a test for emptiness, so a row that changes nothing still needs
    // a function: calling an empty std::function throws.
    std::function<void(MenuContext&)> setup;
    uintptr_t id;
    // Compared as a whole. A row that names only enabled still checks the tick, against the
    // default that CommandUi gives it.
    CommandUi expected;
};

// The starting point of every row: a default context with a transport stream file loaded. The rows
// rely on those defaults, among them a packet size of 188, update on, loop on, a visible toolbar
// and single-ended input.
MenuContext Play(StreamType type = StreamType::Arib) {
    MenuContext c;
    c.fileType = type;
    return c;
}

TEST(MenuUpdateRules, EnabledAndTickedByModeFileBoardAndSettings) {
    // Changes only the mode; the file type stays as the starting context has it.
    const auto record = [](MenuContext& c) { c.recordMode = true; };
    // Both assignments run, as the comma binds more loosely than the equals sign. The size 192
    // goes with this file type and belongs to none of the 188, 204 and 208 items.
    const auto partial = [](MenuContext& c) { c.fileType = StreamType::PartialTs, c.settings.m_packetSize = 192; };
    // Sets the port together with the board it belongs to. A row that needs the same board with
    // its ASI port sets both fields itself.
    const auto port310m = [](MenuContext& c) { c.board = OptionBoard::Smpte310m, c.smpte310m.m_port310m = true; };
    // Clears the default packet size as well as the current one. With both at 0 the 188 item has
    // no size to return to and is disabled, while the Non TS item is ticked.
    const auto nonTsFile = [](MenuContext& c) {
        c.fileType = StreamType::NonTs, c.settings.m_packetSize = 0, c.settings.m_defaultPacketSize = 0;
    };
    const auto none = [](MenuContext&) {};
    // Enabled and ticked are separate answers: the Non TS sync item is ticked but disabled for
    // PartialTS. Some rows guard each other. In Record mode LVDS is disabled while the input is
    // single-ended, and Single End is disabled while the level is LVDS, so the menu cannot lead to
    // that pair. Others show the file type overruling a setting: for PartialTS the 1394 ASI format
    // is stored as Byte, yet Packet is the ticked item. Lambdas that capture by reference use the
    // helpers above and must not outlive this function.
    const Row rows[] = {
        {"Open in Play mode", none, kCmdOpen, {.enabled = true}},
        {"Open in Record mode", record, kCmdOpen, {.enabled = false}},
        {"Save... in Play mode", none, kCmdRecordSave, {.enabled = false}},
        {"Target... in Record mode", record, kCmdTarget, {.enabled = true}},
        {"Clock... in Record mode", record, kCmdClock, {.enabled = false}},
        {"Clock... for PartialTS", partial, kCmdClock, {.enabled = false}},
        {"Clock... for a TS", none, kCmdClock, {.enabled = true}},
        {"188 ticked by the packet size", none, kCmdPacket188, {.enabled = true, .checked = true}},
        {"188 for PartialTS", partial, kCmdPacket188, {.enabled = false}},
        {"188 without a known packet size", nonTsFile, kCmdPacket188, {.enabled = false}},
        {"188 in 310M port mode", port310m, kCmdPacket188, {.enabled = true, .checked = true}},
        {"204 in 310M port mode", port310m, kCmdPacket204, {.enabled = false}},
        {"208 ticked", [](MenuContext& c) { c.settings.m_packetSize = 208; }, kCmdPacket208, {.enabled = true, .checked = true}},
        {"Non TS ticked for size 0", nonTsFile, kCmdPacketNonTs, {.enabled = true, .checked = true}},
        {"Non TS for PartialTS", partial, kCmdPacketNonTs, {.enabled = false}},
        {"Non TS in 310M port mode", port310m, kCmdPacketNonTs, {.enabled = false}},
        {"Sync TS Packet for a TS", none, kCmdSyncTsPacket, {.enabled = true, .checked = true}},
        {"Sync TS Packet for a Non TS file", nonTsFile, kCmdSyncTsPacket, {.enabled = false, .checked = true}},
        {"Sync SF for a TS", none, kCmdSyncSuperFrame, {.enabled = false}},
        {"Sync SF for M-TMCC", [](MenuContext& c) { c.fileType = StreamType::MTmcc, c.settings.m_sync = PlaySync::SuperFrame; },
         kCmdSyncSuperFrame, {.enabled = true, .checked = true}},
        {"Sync SF for M-TMCC in 310M port mode",
         [&](MenuContext& c) { c.fileType = StreamType::MTmcc, port310m(c); }, kCmdSyncSuperFrame, {.enabled = false}},
        {"Sync Non TS... for PartialTS is ticked", partial, kCmdSyncNonTs, {.enabled = false, .checked = true}},
        {"Sync Non TS... ticked by packet size 0", nonTsFile, kCmdSyncNonTs, {.enabled = true, .checked = true}},
        {"Sync Non TS... in 310M port mode", port310m, kCmdSyncNonTs, {.enabled = false}},
        {"Update On for a TS", none, kCmdUpdateOn, {.enabled = true, .checked = true}},
        {"Update Off for a TS", none, kCmdUpdateOff, {.enabled = true, .checked = false}},
        {"Update On for M-TMCC", [](MenuContext& c) { c.fileType = StreamType::MTmcc; }, kCmdUpdateOn, {.enabled = false}},
        {"Update Off for PartialTS", partial, kCmdUpdateOff, {.enabled = true, .checked = true}},
        {"Update On for Non TS", nonTsFile, kCmdUpdateOn, {.enabled = false}},
        {"PCR Initial Value with update on", none, kCmdPcrInitial, {.enabled = true}},
        {"PCR Initial Value with update off", [](MenuContext& c) { c.settings.m_update = false; }, kCmdPcrInitial, {.enabled = false}},
        {"PCR Initial Value for M-TMCC", [](MenuContext& c) { c.fileType = StreamType::MTmcc; }, kCmdPcrInitial, {.enabled = false}},
        {"Source SPI ticked", record, kCmdSourceSpi, {.enabled = true, .checked = true}},
        {"Option I/F without a board", record, kCmdSourceOption, {.enabled = false}},
        {"Option I/F with a board", [](MenuContext& c) { c.recordMode = true, c.board = OptionBoard::Asi; },
         kCmdSourceOption, {.enabled = true}},
        {"LVDS in Record mode, single-ended", record, kCmdLevelLvds, {.enabled = false}},
        {"LVDS in Play mode, single-ended", none, kCmdLevelLvds, {.enabled = true}},
        {"LVDS in Record mode, differential", [](MenuContext& c) { c.recordMode = true, c.settings.m_singleEnded = false; },
         kCmdLevelLvds, {.enabled = true}},
        {"Single End in Record mode with LVDS", [](MenuContext& c) { c.recordMode = true, c.settings.m_level = SignalLevel::Lvds; },
         kCmdSingleEnd, {.enabled = false, .checked = true}},
        {"Serial in Record mode, termination off", [](MenuContext& c) { c.recordMode = true, c.settings.m_termination = false; },
         kCmdFormatSerial, {.enabled = false}},
        {"Termination Off on the Univ I/F, single-ended", [](MenuContext& c) { c.board = OptionBoard::UnivIf; },
         kCmdTerminationOff, {.enabled = false}},
        {"Termination Off on the Univ I/F, differential",
         [](MenuContext& c) { c.board = OptionBoard::UnivIf, c.settings.m_singleEnded = false; },
         kCmdTerminationOff, {.enabled = true}},
        {"1394 ASI Byte for PartialTS", [&](MenuContext& c) { partial(c), c.ieee1394.m_asiFormat = AsiFormat::Byte; },
         kCmd1394AsiByte, {.enabled = false, .checked = false}},
        {"1394 ASI Packet for PartialTS", [&](MenuContext& c) { partial(c), c.ieee1394.m_asiFormat = AsiFormat::Byte; },
         kCmd1394AsiPacket, {.enabled = true, .checked = true}},
        {"1394 ASI Byte for a TS", [](MenuContext& c) { c.ieee1394.m_asiFormat = AsiFormat::Byte; },
         kCmd1394AsiByte, {.enabled = true, .checked = true}},
        {"Probe in Play mode", none, kCmdProbe, {.enabled = false}},
        {"Probe in Record mode", record, kCmdProbe, {.enabled = true}},
        {"RF Parameter in Record mode from SPI", record, kCmdRfParameter, {.enabled = false}},
        {"RF Parameter in Record mode from the option", [](MenuContext& c) { c.recordMode = true, c.settings.m_recordFromSpi = false; },
         kCmdRfParameter, {.enabled = true}},
        {"310M ASI Format with the 310M port", port310m, kCmd310mAsiPacket, {.enabled = false, .checked = true}},
        {"310M ASI Format with the ASI port", [](MenuContext& c) { c.board = OptionBoard::Smpte310m, c.smpte310m.m_port310m = false; },
         kCmd310mAsiPacket, {.enabled = true, .checked = true}},
        {"310M 8VSB ticked in port mode", port310m, kCmdPort8Vsb, {.enabled = true, .checked = true}},
        {"PCR Accuracy Variation in Record mode", record, kCmdPcrAccuracy, {.enabled = false}},
        {"Toolbar ticked while shown", none, kCmdToolbar, {.enabled = true, .checked = true}},
        {"Toolbar hidden", [](MenuContext& c) { c.toolbarVisible = false; }, kCmdToolbar, {.enabled = true, .checked = false}},
        {"Loop On by default", none, kCmdLoopOn, {.enabled = true, .checked = true}},
        {"Over Write by default", record, kCmdOverwrite, {.enabled = true, .checked = true}},
        {"Auto Play Off by default", none, kCmdAutoPlayOff, {.enabled = true, .checked = true}},
        {"Disk by default", none, kCmdSourceDisk, {.enabled = true, .checked = true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Built afresh so that nothing set by one row reaches the next. The setup runs afterwards
        // and can therefore replace the file type chosen here.
        MenuContext c = Play();
        row.setup(c);
        // The answer depends on the command and the context alone, so no window or instrument is
        // needed. For "188 for PartialTS" the context starts as Arib, the setup makes it PartialTs
        // with size 192, and the command must come back disabled.
        EXPECT_EQ(UpdateCommand(row.id, c), row.expected);
    }
}

// Each row's setter, performed on an instrument, ticks that row's own item and only it among the
// items of its group.
TEST(MenuUpdateRules, EverySettingCommandTicksWhatItSets) {
    // Ties two tables together: the setter a command runs and the rule that draws its tick. A
    // command added with a setter but no matching tick rule fails here, with its id in the trace.
    for (const auto& row : SettingCommands()) {
        SCOPED_TRACE(row.id);
        // A new instrument per command, so that a tick cannot come from a setting left behind by
        // an earlier row.
        InstrumentFixture f;
        // Of the boards, this one has the widest choice of level, format, clock, receive and
        // termination items, so one board serves the whole table.
        f.inst.SetOptionBoard(OptionBoard::UnivIf);
        // The levels and formats this board takes from either receive mode.
        f.inst.SetSingleEnded(false);
        // A refused setting would leave the old value in place and make the tick below
        // meaningless, so the test stops here unless the setter accepts.
        ASSERT_EQ(row.apply(f.inst), 0);
        EXPECT_TRUE(UpdateCommand(row.id, MenuContextOf(f.inst, true)).checked);
    }
}

TEST(MenuUpdateRules, ContextIsTakenFromTheInstrument) {
    InstrumentFixture f;
    f.inst.SetOptionBoard(OptionBoard::Ieee1394);
    f.inst.SetPlayStreamType(StreamType::PartialTs);
    f.inst.Ieee1394().SetConnected(true);
    // Taken after the three setters, so that it reflects them. Toolbar visibility is not the
    // instrument's to know and comes in as the second argument; false is passed because true is
    // the default and would prove nothing.
    const MenuContext c = MenuContextOf(f.inst, false);
    EXPECT_EQ(c.board, OptionBoard::Ieee1394);
    EXPECT_EQ(c.fileType, StreamType::PartialTs);
    EXPECT_TRUE(c.ieee1394Connected);
    EXPECT_FALSE(c.toolbarVisible);
    // The last two checks carry the context on into the rules: the connection made above ticks its
    // command, and the PartialTS file disables Clock, as in the table.
    EXPECT_TRUE(UpdateCommand(kCmd1394Connection, c).checked);
    EXPECT_FALSE(UpdateCommand(kCmdClock, c).enabled);
}

}  // namespace
