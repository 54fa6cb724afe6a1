// orbitrax: the instrument program. Picks its face (the Qt window or headless) and runs the application.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "orbitrax/analysis/AnalyzeCommand.h"
#include "orbitrax/app/CCommandLine.h"
#include "orbitrax/app/ProgramSetup.h"
#include "orbitrax/Remote/commands/RemoteServerSetup.h"
#include "platform/TerminationSignals.h"

#ifdef ORBITRAX_HAVE_QT
#include "orbitrax/app/qt/DisplayProbe.h"
#include "orbitrax/app/qt/WindowProgram.h"
#endif

int main(int argc, char** argv) {
    platform::BlockTerminationSignals();  // before any thread starts, so that only the signal thread takes
                                          // them
    std::vector<std::string> args(argv + 1, argv + argc);
    CCommandLine line;
    std::string error;
    if (ParseCommandLine(args, line, error) != 0) {
        std::cerr << "orbitrax: " << error << "\nTry 'orbitrax --help'." << std::endl;
        return 2;
    }
    if (line.help) {
        std::cout << CommandLineHelp();
        return 0;
    }
    if (line.version) {
        std::cout << VersionText();
        return 0;
    }
    if (line.analyze) return orbitrax::analysis::RunAnalyzeCommand(line.analyzeArgs, std::cout, std::cerr);

    ApplyProcessSettings(line);
    SetRemoteServerInstaller(orbitrax::InstallRemoteServer);
    if (WantsWindow(line, std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                    std::getenv("WAYLAND_DISPLAY"))) {
#ifdef ORBITRAX_HAVE_QT
        // The toolkit aborts the program when its display cannot be opened: look first.
        std::string why;
        if (CanOpenWindow(why)) return RunWindowProgram(line, argc, argv);
        if (line.face == FaceChoice::Window) {
            std::cerr << "orbitrax: --window: " << why << std::endl;
            return 2;
        }
        std::cerr << "orbitrax: no window (" << why << "); running headless" << std::endl;
#else
        if (line.face == FaceChoice::Window) {
            std::cerr << "orbitrax: --window: this build has no window face; use --headless" << std::endl;
            return 2;
        }
#endif
    }
    return RunHeadlessProgram(line);
}
