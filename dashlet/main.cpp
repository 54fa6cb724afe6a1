// dashlet: the front-panel program. Picks its face (the tray icon or none) and runs.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "dashlet/CDashletApp.h"
#include "dashlet/CDashletLog.h"
#include "dashlet/CDashletCommandLine.h"
#include "dashlet/DashletMessages.h"
#include "dashlet/DashletProgram.h"
#include "dashlet/DashletUserInterface.h"
#include "dashlet/KeyInjector.h"
#include "platform/Registry.h"
#include "platform/TerminationSignals.h"

#ifdef DASHLET_HAVE_QT
#include "dashlet/qt/TrayProgram.h"
#endif

using namespace dashlet;

// Turns the command line into a trace switch, a port and a face, then hands control to that face's
// run and returns its exit code. A bad command line (2) and the help request (0) both leave before
// the registry is opened, so neither can store a port. The log outlives everything that holds a
// reference to it.
int main(int argc, char** argv) {
    platform::BlockTerminationSignals();  // before any thread starts
    CDashletCommandLine line;
    std::string error;
    if (ParseDashletCommandLine(std::vector<std::string>(argv + 1, argv + argc), line, error) != 0) {
        std::cerr << "dashlet: " << error << "\nTry 'dashlet --help'." << std::endl;
        return 2;
    }
    if (line.help) {
        std::cout << DashletHelp();
        return 0;
    }

    CDashletLog log(std::cout, std::cerr);
    log.SetTraceSwitch(line.trace);
    platform::Registry registry(kCompany, kProgram, line.configFolder);
    DashletOptions options;
    options.device = ResolvePort(line, registry);
    options.runtimeFolder = line.runtimeFolder;

    // An unset variable arrives here as a null pointer.
    if (WantsTray(line, std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                  std::getenv("WAYLAND_DISPLAY"))) {
#ifdef DASHLET_HAVE_QT
        return RunTrayProgram(options, log, argc, argv);
#else
        // Only an explicit request for the tray fails here; with Auto and, say, DISPLAY=:0,
        // control falls through to the run without a screen.
        if (line.face == FaceChoice::Tray) {
            std::cerr << "dashlet: this build has no tray face; use --headless" << std::endl;
            return 2;
        }
#endif
    }
    // The run takes the face and the injector by reference, so both stay in this scope until it
    // returns.
    CLogUserInterface ui(log);
    const auto keys = OpenKeyInjector(log);
    return RunDashletProgram(ui, *keys, log, options, [](CDashletApp& app) { app.Run(); });
}
