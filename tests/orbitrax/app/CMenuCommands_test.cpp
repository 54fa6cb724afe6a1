// The frame's menu commands over a scripted face: the setting rows, the file commands, the packet size
// that keeps the packet rate, the dialogs' values applied on Ok and nothing on Cancel, and the option
// boards' failure texts.

#include "orbitrax/app/CMenuCommands.h"

#include <gtest/gtest.h>

#include "orbitrax/app/CKivaDoc.h"
#include "orbitrax/engine/WindowMessages.h"
#include "FakeFrameFace.h"
#include "InstrumentFixture.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"

namespace {

using namespace orbitrax;

// Dialogs that answer as the test says and remember what they were shown.
class TestDialogs : public UserDialogs {
public:
    DialogResult answer = DialogResult::Ok;
    FileChoice file;            // handed back by the file dialogs
    FileChoice fileShown;       // what the last file dialog was given
    ClockDialogValues clock;
    OthersValues others;
    TargetValues target;
    PcrStressSetting stress;
    PcrStressSetting stressShown;
    TimerValues timer;
    int opened = 0;

    DialogResult SelectDataFile(FileChoice& c) override { return File(c); }
    DialogResult OpenPresetFile(FileChoice& c) override { return File(c); }
    DialogResult SavePresetFile(FileChoice& c) override { return File(c); }
    DialogResult SaveRecordFile(FileChoice& c) override { return File(c); }
    DialogResult Clock(const CInstrument&, ClockDialogValues& v) override { return Give(v, clock); }
    DialogResult Others(const CInstrument&, OthersValues& v) override { return Give(v, others); }
    DialogResult Target(const CInstrument&, TargetValues& v) override { return Give(v, target); }
    DialogResult Timer(const CInstrument&, TimerValues& v) override { return Give(v, timer); }
    DialogResult PcrInaccuracy(const CInstrument&, PcrStressSetting& v) override {
        stressShown = v;
        return Give(v, stress);
    }

private:
    DialogResult File(FileChoice& c) {
        fileShown = c;
        return Give(c, file);
    }
    template <class T>
    DialogResult Give(T& values, const T& chosen) {
        ++opened;
        if (answer == DialogResult::Ok) values = chosen;
        return answer;
    }
};

struct MenuFixture : InstrumentFixture {
    MenuFixture() {
        ui.SetDialogs(&dialogs);
        window.Attach();
        doc.SetViewsChanged([this] { menus.DocumentChanged(); });
    }
    intptr_t Command(uintptr_t id) {
        intptr_t result = -1;
        EXPECT_TRUE(menus.Handle(CommandMessage(id), result)) << id;
        return result;
    }
    std::string OpenClip(size_t packets = 1000) {
        const std::string path = dir.Write("clip.trp", test::ProgrammeAtRate(188 * packets, 3.0));
        EXPECT_EQ(doc.OpenDataFile(path), kDocOk);
        return path;
    }

    test::TempDir dir;
    CKivaDoc doc{inst, dir.Path()};
    TestDialogs dialogs;
    FakeFrameFace face;
    platform::MessageQueue window;
    std::time_t now = 1000;
    CMenuCommands menus{inst, ui, face, window, CMenuCommands::Hooks{[this] { return &doc; }, [this] { return now; }}};
};

TEST(CMenuCommands, SettingRowsPerformTheirSetterAndUnknownCommandsPassOn) {
    MenuFixture f;
    f.Command(kCmdLoopOff);
    EXPECT_FALSE(f.inst.Settings().m_loop);
    f.Command(kCmdUpdateOff);
    EXPECT_FALSE(f.inst.Settings().m_update);
    EXPECT_TRUE(f.menus.Query(kCmdUpdateOff).checked);
    intptr_t result = 0;
    EXPECT_FALSE(f.menus.Handle(CommandMessage(kCmdPlay), result));  // the play side's
    EXPECT_FALSE(f.menus.Handle(CommandMessage(kCmdRecordMode), result));
}

TEST(CMenuCommands, OpenShowsTheSelectorInTheDataFolderAndReportsAFailureWithThePath) {
    MenuFixture f;
    const std::string clip = f.dir.Write("clip.trp", test::ProgrammeAtRate(188 * 1000, 3.0));
    f.dialogs.file.path = clip;
    const std::string dataFolder = f.inst.Settings().m_dataFolder;
    f.Command(kCmdOpen);
    EXPECT_EQ(f.dialogs.fileShown.folder, dataFolder);
    EXPECT_EQ(f.inst.CurrentFile(), clip);
    ASSERT_EQ(f.face.documents, 1);
    ASSERT_FALSE(f.menus.RecentFiles().Entries().empty());
    EXPECT_EQ(f.menus.RecentFiles().Entries()[0], clip);

    f.dialogs.file.path = f.dir.File("missing.trp");
    f.Command(kCmdOpen);
    ASSERT_EQ(f.ui.Messages().size(), 1u);
    EXPECT_EQ(f.ui.Messages()[0], "File not open : \"" + f.dir.File("missing.trp") + "\"");

    // Cancelled: nothing happens; Record mode: the command does nothing.
    f.dialogs.answer = DialogResult::Cancelled;
    f.Command(kCmdOpen);
    EXPECT_EQ(f.ui.Messages().size(), 1u);
    f.inst.SetRecordMode(true);
    const int opened = f.dialogs.opened;
    f.Command(kCmdOpen);
    EXPECT_EQ(f.dialogs.opened, opened);
}

TEST(CMenuCommands, PacketSizeKeepsThePacketRateAndNonTsCountsBytes) {
    MenuFixture f;
    f.OpenClip();
    ASSERT_EQ(f.inst.SetRate(1, 9), 0);  // 3 Mbit/s of 188-byte packets
    f.Command(kCmdPacket204);
    EXPECT_EQ(f.inst.Settings().m_packetSize, 204);
    EXPECT_EQ(f.inst.Settings().m_rateNum, 17u);  // 27 x 204 / (9 x 188) = 27 x 17 / 141
    EXPECT_EQ(f.inst.Settings().m_rateDen, 141u);
    EXPECT_TRUE(f.menus.Query(kCmdPacket204).checked);

    f.Command(kCmdPacketNonTs);
    EXPECT_EQ(f.inst.Settings().m_packetSize, 0);
    EXPECT_EQ(f.inst.Settings().m_positionUnit, PositionUnit::Bytes);
    EXPECT_EQ(f.inst.Settings().m_stopPos, 188u * 1000 - 1);
    EXPECT_EQ(f.inst.Settings().m_lastPos, 188u * 1000 - 1);

    // Back from Non TS: packets again, at the file's own rate scaled to the new size.
    f.Command(kCmdPacket188);
    EXPECT_EQ(f.inst.Settings().m_packetSize, 188);
    EXPECT_EQ(f.inst.Settings().m_positionUnit, PositionUnit::Packets);
    EXPECT_EQ(f.inst.Settings().m_stopPos, 999u);
    EXPECT_EQ(f.inst.Settings().m_rateNum, 1u);
    EXPECT_EQ(f.inst.Settings().m_rateDen, 9u);
}

TEST(CMenuCommands, DialogValuesAreAppliedOnOkAndNothingOnCancel) {
    MenuFixture f;
    f.OpenClip();
    f.dialogs.clock = {.rateNum = 2, .rateDen = 9, .clockSource = ClockSource::Internal, .esRateFixed = true};
    f.dialogs.answer = DialogResult::Cancelled;
    f.Command(kCmdClock);
    EXPECT_EQ(f.inst.Settings().m_rateNum, 1u);
    EXPECT_FALSE(f.inst.Settings().m_esRateFixed);
    f.dialogs.answer = DialogResult::Ok;
    f.Command(kCmdClock);
    EXPECT_EQ(f.inst.Settings().m_rateNum, 2u);
    EXPECT_EQ(f.inst.Settings().m_rateDen, 9u);
    EXPECT_TRUE(f.inst.Settings().m_esRateFixed);

    // A changed numeric format describes the file again in it.
    EXPECT_EQ(f.doc.Description().items.at(0).label, "PAT PID:0x0, TblID:0x0, TSID:0x1, Prg:1");
    f.dialogs.others = {.standard = f.inst.Settings().m_standard,
                        .numeric = analysis::NumericFormat::Decimal,
                        .externalStartStop = TriggerEdge::Rising,
                        .spiOutput = false};
    f.Command(kCmdOther);
    EXPECT_EQ(f.inst.Settings().m_numeric, analysis::NumericFormat::Decimal);
    EXPECT_EQ(f.inst.Settings().m_externalStartStop, TriggerEdge::Rising);
    EXPECT_FALSE(f.inst.Settings().m_spiOutput);
    EXPECT_EQ(f.doc.Description().items.at(0).label, "PAT PID:0, TblID:0, TSID:1, Prg:1");
}

TEST(CMenuCommands, TargetIsRefusedDuringACaptureAndOtherwiseSetsEveryField) {
    MenuFixture f;
    f.EnterRecordMonitoring(OptionBoard::None);
    f.dialogs.target = {.sizeMB = 200, .triggerPercent = 25, .ram = false, .ignoreDvalid = false,
                        .bySize = true, .unlimited = true, .seconds = 90};
    f.inst.SetRecording(true);
    f.Command(kCmdTarget);
    ASSERT_EQ(f.ui.Messages().size(), 1u);
    EXPECT_EQ(f.ui.Messages()[0], kNotChangeableInRecording);
    EXPECT_EQ(f.inst.Settings().m_recordSizeMB, 50);
    f.inst.SetRecording(false);
    f.Command(kCmdTarget);
    EXPECT_EQ(f.inst.Settings().m_recordSizeMB, 200);
    EXPECT_EQ(f.inst.Settings().m_triggerPercent, 25);
    EXPECT_TRUE(f.inst.Settings().m_targetBySize);
    EXPECT_TRUE(f.inst.Settings().m_unlimited);
    EXPECT_EQ(f.inst.Settings().m_recordSeconds, 90);
}

TEST(CMenuCommands, TimerAsksForAFileThenStartsPlaybackWhenItsMomentComes) {
    MenuFixture f;
    f.Command(kCmdTimer);
    ASSERT_EQ(f.ui.Messages().size(), 1u);
    EXPECT_EQ(f.ui.Messages()[0], kSelectDataFile);
    f.OpenClip();
    f.dialogs.timer.startAt = 1005;
    f.Command(kCmdTimer);
    EXPECT_EQ(f.menus.TimerStart(), 1005);
    intptr_t result = 0;
    f.now = 1004;
    ASSERT_TRUE(f.menus.Handle({platform::WM_TIMER, CMenuCommands::kRunTimer, 0}, result));
    std::vector<platform::Message> posted;
    f.window.SetHandler([&](const platform::Message& m) {
        posted.push_back(m);
        return intptr_t(0);
    });
    f.window.PumpFor(std::chrono::milliseconds(0));
    EXPECT_TRUE(posted.empty());
    f.now = 1005;
    f.menus.Handle({platform::WM_TIMER, CMenuCommands::kRunTimer, 0}, result);
    f.window.PumpFor(std::chrono::milliseconds(0));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].msg, platform::WM_COMMAND);
    EXPECT_EQ(posted[0].wParam, kCmdPlay);
}

TEST(CMenuCommands, PcrStressIsAppliedToTheChosenItemAndRefusedWhileAnotherPidIsStressed) {
    MenuFixture f;
    f.OpenClip();
    f.menus.SetChosenPcrItem(0x101, 0x100);
    f.dialogs.stress = {.on = true, .pid = 0x101, .pid2 = 0x100, .amplitude = 100};
    f.Command(kCmdPcrAccuracy);
    EXPECT_EQ(f.dialogs.stressShown.pid, 0x101);
    EXPECT_EQ(f.dialogs.stressShown.pid2, 0x100);
    EXPECT_TRUE(f.inst.Settings().m_pcrStressOn);
    EXPECT_EQ(f.face.stressPid, 0x101);

    f.menus.SetChosenPcrItem(0x201, 0x200);
    f.Command(kCmdPcrAccuracy);
    ASSERT_EQ(f.ui.Messages().size(), 1u);
    EXPECT_EQ(f.ui.Messages()[0], kStressAlreadyApplied);
    EXPECT_EQ(f.inst.Settings().m_pcrStressPid, 0x101);
}

TEST(CMenuCommands, Smpte310mPortRefusesAnExternalClockInPlayMode) {
    MenuFixture f;
    f.inst.SetOptionBoard(OptionBoard::Smpte310m);
    f.Command(kCmdPortAsi);
    ASSERT_FALSE(f.inst.Smpte310m().Port310m());
    ASSERT_EQ(f.inst.SetClockSource(ClockSource::ExtParallel), 0);
    f.Command(kCmdPort8Vsb);
    ASSERT_EQ(f.ui.Messages().size(), 1u);
    EXPECT_EQ(f.ui.Messages()[0], kExternalClockNotAllowed);
    EXPECT_FALSE(f.inst.Smpte310m().Port310m());
}

TEST(CMenuCommands, PresetsGoThroughTheirDialogsAndIntoTheRecentList) {
    MenuFixture f;
    f.inst.SetLoop(false);
    f.dialogs.file.path = f.dir.File("mine.set");
    const std::string proposal = f.inst.Settings().m_presetFolder + "\\Preset00.set";
    f.Command(kCmdSavePreset);
    EXPECT_EQ(f.dialogs.fileShown.path, proposal);
    EXPECT_TRUE(f.ui.Messages().empty()) << f.ui.Messages().front();
    f.inst.SetLoop(true);
    f.Command(kCmdLoadPreset);
    EXPECT_FALSE(f.inst.Settings().m_loop);
    ASSERT_FALSE(f.menus.RecentFiles().Entries().empty());
    EXPECT_EQ(f.menus.RecentFiles().Entries()[0], f.dir.File("mine.set"));
    // The recent entry opens it again.
    f.inst.SetLoop(true);
    f.Command(kCmdRecentFile);
    EXPECT_FALSE(f.inst.Settings().m_loop);
}

TEST(RecentFileList, NewestFirstEachPathOnceFourAtMost) {
    RecentFileList list;
    for (const char* p : {"a", "b", "c", "a", "d", "e"}) list.Add(p);
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"e", "d", "a", "c"}));
}

}  // namespace
