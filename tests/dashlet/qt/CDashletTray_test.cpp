/*
 * Tests the tray icon's menu and its behaviour on a desktop without a notification area. The
 * fixture attaches the tray to a message queue whose handler records command numbers, so a
 * triggered menu action can be followed through Qt's event loop to the handler.
 */
#include "dashlet/qt/CDashletTray.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <sstream>
#include <vector>

#include "dashlet/CDashletLog.h"
#include "dashlet/DashletMessages.h"
#include "platform/MessageQueue.h"

using namespace dashlet;

namespace {

// QApplication keeps references to argc and argv, so they must outlive it.
int g_argc = 1;
char g_name[] = "dashlet_tray_test";
char* g_argv[] = {g_name, nullptr};

// Member order matters: the application is built before the tray's widgets, and the tray is
// destroyed before the window, log and application.
struct TrayFixture {
    TrayFixture() {
        window.SetHandler([this](const platform::Message& m) {
            if (m.msg == platform::WM_COMMAND) commands.push_back(m.wParam);
            if (m.wParam == kCmdExit) window.Quit(0);
            return intptr_t{0};
        });
        tray.Attach(window);
    }
    QApplication app{g_argc, g_argv};
    std::ostringstream trace, logText;
    CDashletLog log{trace, logText};
    platform::MessageQueue window;
    CDashletTray tray{log};
    std::vector<uintptr_t> commands;
};

}  // namespace

TEST(CDashletTray, TheMenuHasExitAndAboutAndPostsTheirCommands) {
    TrayFixture f;
    const QList<QAction*> actions = f.tray.Menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "&Exit");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "&About...");
    EXPECT_EQ(f.tray.Icon()->contextMenu(), f.tray.Menu());
    EXPECT_FALSE(f.tray.Icon()->icon().isNull());

    // Qt's loop hosts the window: About is handled, Exit ends the loop.
    actions[2]->trigger();
    // Exit goes last because its handler quits the loop with 0, the value exec() returns.
    actions[0]->trigger();
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(f.commands, (std::vector<uintptr_t>{kCmdAbout, kCmdExit}));
}

TEST(CDashletTray, WithoutANotificationAreaTheProgramRunsOnWithoutTheIcon) {
    TrayFixture f;
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());  // the offscreen platform has none
    EXPECT_FALSE(f.tray.ShowIcon());
    EXPECT_FALSE(f.tray.Icon()->isVisible());
    // Compares the whole log, so an additional line would also fail the test.
    EXPECT_EQ(f.logText.str(), "dashlet: no notification area: running without the tray icon\n");
}
