/*
 * Runs the app between start-up and end: the loop runs only when InitInstance reports
 * kDashletRunning, while ExitInstance follows either way and the start's result is returned.
 */
#include "dashlet/DashletProgram.h"

#include "dashlet/CDashletApp.h"
#include "dashlet/CDashletLog.h"
#include "platform/TerminationSignals.h"

namespace dashlet {

int RunDashletProgram(DashletUserInterface& ui, KeyInjector& keys, CDashletLog& log,
                      const DashletOptions& options, const std::function<void(CDashletApp&)>& loop) {
    CDashletApp app(ui, keys, log, options);
    // Set before InitInstance, so a signal during start-up already has a window to close.
    platform::CloseOnTerminationSignal(&app.MainWindow());
    const int rc = app.InitInstance();
    if (rc == kDashletRunning) {
        log.Line("started on " + options.device);
        loop(app);
    }
    platform::CloseOnTerminationSignal(nullptr);  // the window goes before the signal thread does
    app.ExitInstance();
    if (rc == kDashletRunning) log.Line("stopped");
    return rc;
}

}  // namespace dashlet
