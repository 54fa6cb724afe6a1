// The frame's menu commands over a scripted face: the setting rows, the file commands, the packet size
// that keeps the packet rate, the dialog commands handed to the face's dialogs (and logged by the
// headless face, which has none), and the option boards' failure texts.

#include "orbitrax/app/CMenuCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "FakeFrameFace.h"
#include "InstrumentFixture.h"
#include "orbitrax/app/CHeadlessFace.h"
#include "orbitrax/app/CKivaDoc.h"
#include "orbitrax/app/CommandTable.h"
#include "orbitrax/engine/WindowMessages.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"

namespace {

using namespace orbitrax;

// Dialogs that answer as the test says and remember what they were shown.
class TestDialogs : public UserDialogs {
public:
    DialogResult answer = DialogResult::Ok;
    FileChoice file;                        // handed back by the file dialogs
    FileChoice fileShown;                   // what the last file dialog was given
    std::vector<uintptr_t> dialogCommands;  // the instrument's dialogs opened, by command
    int opened = 0;

    DialogResult SelectDataFile(FileChoice& c) override { return File(c); }
    DialogResult OpenPresetFile(FileChoice& c) override { return File(c); }
    DialogResult SavePresetFile(FileChoice& c) override { return File(c); }
    DialogResult SaveRecordFile(FileChoice& c) override { return File(c); }
    void OpenDialog(uintptr_t command) override { dialogCommands.push_back(command); }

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
    CMenuCommands menus{inst, ui, face, window, CMenuCommands::Hooks{[this] { return &doc; }}};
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

// Each dialog of the menus (both modes, the tree's pop-ups, the option boards') is the face's to run:
// the menus apply nothing of their own around it.
TEST(CMenuCommands, DialogCommandsGoToTheFacesDialogs) {
    MenuFixture f;
    f.OpenClip();
    const InstrumentSettings before = f.inst.Settings();
    const std::vector<uintptr_t> ids = DialogCommandIds();
    for (uintptr_t id : ids) {
        SCOPED_TRACE(id);
        EXPECT_NE(DialogCommandCaption(id), nullptr);
        f.Command(id);
    }
    EXPECT_EQ(f.dialogs.dialogCommands, ids);
    EXPECT_EQ(f.inst.Settings(), before);
    EXPECT_TRUE(f.ui.Messages().empty());
    for (uintptr_t id : {kCmdClock, kCmdTarget, kCmdTimer, kCmdOther, kCmdStatus, kCmdProbe, kCmdCalibration})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    EXPECT_EQ(DialogCommandCaption(kCmdOpen), nullptr);  // the file dialogs are the frame's own
}

// Headless there are no dialogs: one log line says so, and nothing changes.
TEST(CMenuCommands, HeadlessADialogCommandLogsThatItIsNotAvailable) {
    InstrumentFixture fixture;
    std::ostringstream log;
    CHeadlessFace headless(log);
    platform::MessageQueue window;
    CKivaDoc doc{fixture.inst, "/tmp"};
    CMenuCommands menus{fixture.inst, headless, headless, window, CMenuCommands::Hooks{[&] { return &doc; }}};
    const InstrumentSettings before = fixture.inst.Settings();
    intptr_t result = 0;
    EXPECT_TRUE(menus.Handle(CommandMessage(kCmdClock), result));
    EXPECT_TRUE(menus.Handle(CommandMessage(kCmdOpen), result));
    EXPECT_EQ(log.str(),
              "orbitrax: \"Clock\" dialog: not available headless\n"
              "orbitrax: \"Select File\" dialog: not available headless\n");
    EXPECT_EQ(fixture.inst.Settings(), before);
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
