#include "dashlet/qt/TrayProgram.h"

#include <QApplication>

#include "dashlet/CDashletApp.h"
#include "dashlet/DashletProgram.h"
#include "dashlet/KeyInjector.h"
#include "dashlet/qt/CDashletTray.h"

namespace dashlet {

int RunTrayProgram(const DashletOptions& options, CDashletLog& log, int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("Dashlet");
    // There is no main window: closing a message box must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    CDashletTray tray(log);
    const auto keys = OpenKeyInjector(log);
    return RunDashletProgram(tray, *keys, log, options, [&](CDashletApp& app) {
        tray.Attach(app.MainWindow());
        tray.ShowIcon();
        if (!app.MainWindow().IsStopped()) qapp.exec();
        tray.Detach();
    });
}

}  // namespace dashlet
