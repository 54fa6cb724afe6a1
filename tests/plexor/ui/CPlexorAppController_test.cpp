/*
 * Tests what the application decides outside a document's window: the stored settings, the answers
 * of the welcome and options dialogs, and the kind of document a file opens as. The controller
 * works on a settings object that the test also holds, so a change made through one shows in the
 * other. The dialog models are handed out by value and take effect when they are given back
 * through Welcome or ApplyOptions.
 */
#include "plexor/ui/CPlexorAppController.h"

#include <gtest/gtest.h>

#include <fstream>

#include "plexor/core/CfgFile.h"
#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"
#include "tests/plexor/core/PlexorTestSupport.h"

namespace plexor::ui {
namespace {

using namespace plexor::test;

TEST(PlexorSettings, KeptUnderTheCompanyKeyWithFourRecentFiles) {
    TempDir dir;
    CPlexorSettings s(dir.Path());
    s.Load();
    EXPECT_TRUE(s.m_showWelcome);
    EXPECT_EQ(s.m_defaultTsId, 0xFFFE);
    EXPECT_TRUE(s.Recent().empty());
    // Newest first, four at most, no duplicates. After /e.cfg the list is e, d, c, b, and a has
    // dropped out; the second /b.cfg moves to the front, which gives b, e, d, c.
    for (const char* p : {"/a.cfg", "/b.cfg", "/c.cfg", "/d.cfg", "/e.cfg", "/b.cfg"}) s.AddRecent(p);
    EXPECT_EQ(s.Recent(), (std::vector<std::string>{"/b.cfg", "/e.cfg", "/d.cfg", "/c.cfg"}));
    s.m_showWelcome = false;
    s.m_defaultTsId = 0x1234;
    ASSERT_EQ(s.Save(), 0);

    std::ifstream ini(dir.File("Brenvale/Plexor.ini"));
    const std::string text((std::istreambuf_iterator<char>(ini)), {});
    EXPECT_NE(text.find("[Settings]"), std::string::npos);
    EXPECT_NE(text.find("ShowWelcome=0"), std::string::npos);
    // The ID is stored in decimal: 0x1234 = 4660.
    EXPECT_NE(text.find("DefaultTsId=4660"), std::string::npos);
    EXPECT_NE(text.find("[Recent File List]"), std::string::npos);
    EXPECT_NE(text.find("File1=/b.cfg"), std::string::npos);

    // A second object on the same folder shows that the values come back from the file.
    CPlexorSettings again(dir.Path());
    again.Load();
    EXPECT_FALSE(again.m_showWelcome);
    EXPECT_EQ(again.m_defaultTsId, 0x1234);
    EXPECT_EQ(again.Recent(), s.Recent());
}

TEST(PlexorAppController, TheWelcomeWindowOffersTheLastFileOnlyWhenThereIsOne) {
    TempDir dir;
    CPlexorSettings s(dir.Path());
    ScriptedUi ui;
    CPlexorAppController app(s, ui);
    app.Start();
    EXPECT_TRUE(app.ShowWelcomeAtStart());
    CWelcomeModel w = app.WelcomeModel();
    EXPECT_FALSE(w.LastEnabled());
    EXPECT_EQ(w.Choice(), WelcomeChoice::Mux);
    // With no recent file this choice is ignored and the previous one stands.
    w.Choose(WelcomeChoice::OpenLast);
    EXPECT_EQ(w.Choice(), WelcomeChoice::Mux);

    // The mode matters only for NewDocument; in the last two rows kModeMux is a filler that the
    // loop does not compare.
    struct Case {
        WelcomeChoice choice;
        WelcomeAction::Kind kind;
        int32_t mode;
    };
    const Case cases[] = {
        {WelcomeChoice::Mux, WelcomeAction::NewDocument, kModeMux},
        {WelcomeChoice::MuxFromSTmcc, WelcomeAction::NewDocument, kModeMuxSTmcc},
        {WelcomeChoice::MakeSTmcc, WelcomeAction::NewDocument, kModeSTmcc},
        {WelcomeChoice::Demux, WelcomeAction::OpenStream, kModeMux},
        {WelcomeChoice::OpenConfiguration, WelcomeAction::OpenConfiguration, kModeMux},
    };
    for (const auto& c : cases) {
        w.Choose(c.choice);
        const WelcomeAction a = app.Welcome(w);
        EXPECT_EQ(a.kind, c.kind);
        if (c.kind == WelcomeAction::NewDocument) {
            EXPECT_EQ(a.mode, c.mode);
        }
    }
    s.AddRecent("/x/last.cfg");
    // With a recent file present, OpenLast is not only enabled but preselected.
    CWelcomeModel again = app.WelcomeModel();
    EXPECT_TRUE(again.LastEnabled());
    EXPECT_EQ(again.Choice(), WelcomeChoice::OpenLast);
    again.m_dontShowAgain = true;
    const WelcomeAction a = app.Welcome(again);
    EXPECT_EQ(a.kind, WelcomeAction::OpenPath);
    EXPECT_EQ(a.path, "/x/last.cfg");
    EXPECT_FALSE(app.ShowWelcomeAtStart());

    // The Options dialog switches it back on.
    COptionsModel o = app.OptionsModel();
    EXPECT_EQ(o.DummyTsIdText(), "fffe");
    // The text is hexadecimal with at most four digits: five are refused, and so are letters
    // beyond f. Either case is accepted, and 00aB gives 0x00AB.
    EXPECT_FALSE(o.SetDummyTsIdText("12345"));
    EXPECT_FALSE(o.SetDummyTsIdText("xy"));
    ASSERT_TRUE(o.SetDummyTsIdText("00aB"));
    o.m_showWelcome = true;
    app.ApplyOptions(o);
    EXPECT_TRUE(app.ShowWelcomeAtStart());
    EXPECT_EQ(s.m_defaultTsId, 0x00AB);
}

TEST(PlexorAppController, FilesOpenAsTheDocumentTheirKindCallsFor) {
    TempDir dir;
    CPlexorSettings s(dir.Path());
    ScriptedUi ui;
    CPlexorAppController app(s, ui);
    EXPECT_EQ(app.NewDocument(kModeSTmcc)->Title(), "Plexor1");
    // The number in the title runs on across modes.
    EXPECT_EQ(app.NewDocument(kModeMux)->Title(), "Plexor2");

    CBsFileInfo cfg(kModeMuxSTmcc);
    cfg.m_tmccList.AddTmcc(CTmccElement{});
    ASSERT_EQ(SaveCfgFile(dir.File("a.cfg"), cfg, ui), kCfgOk);
    // The same contents under a foreign name: the open below must go by what the file holds, not
    // by its extension.
    ASSERT_EQ(SaveCfgFile(dir.File("named-otherwise.bin"), cfg, ui), kCfgOk);
    MixedMux m = MakeMixedMux(dir, 4);
    ASSERT_EQ(Multiplex(m.doc, dir.File("mux.trp")), kOk);

    auto a = app.OpenDocument(dir.File("a.cfg"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Mode(), kModeMuxSTmcc);
    EXPECT_EQ(a->Title(), "a.cfg");
    EXPECT_FALSE(a->Modified());
    EXPECT_EQ(app.OpenDocument(dir.File("named-otherwise.bin"))->Mode(), kModeMuxSTmcc);
    auto d = app.OpenDocument(dir.File("mux.trp"));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsDemux());
    EXPECT_EQ(d->Info().m_tmccList.Count(), 1);
    EXPECT_EQ(s.Recent().front(), dir.File("mux.trp"));
    EXPECT_EQ(d->Save(dir.File("x.cfg"), ui), kErrBadArgument);  // never saved

    EXPECT_EQ(app.OpenDocument(dir.File("missing.cfg")), nullptr);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{msg::WithPath(msg::kCfgReadFailed, dir.File("missing.cfg"))});
    // These are a.cfg, named-otherwise.bin and mux.trp; the file that failed to open is not
    // remembered.
    EXPECT_EQ(s.Recent().size(), 3u);
}

}  // namespace
}  // namespace plexor::ui
