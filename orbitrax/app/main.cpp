// orbitrax: the instrument program. Picks its face (the Qt window or headless) and runs the application.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "orbitrax/analysis/AnalyzeCommand.h"
#include "orbitrax/app/CCommandLine.h"
#include "orbitrax/app/ProgramSetup.h"

#ifdef ORBITRAX_HAVE_QT
#include "orbitrax/app/qt/WindowProgram.h"
#endif

int main(int argc, char** argv) {
    BlockTerminationSignals();  // before any thread starts, so that only the signal thread takes them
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
    if (line.analyze) return orbitrax::analysis::RunAnalyzeCommand(line.analyzeArgs, std::cout, std::cerr);

    ApplyProcessSettings(line);
    if (WantsWindow(line, std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
#ifdef ORBITRAX_HAVE_QT
        return RunWindowProgram(line, argc, argv);
#else
        if (line.face == FaceChoice::Window) {
            std::cerr << "orbitrax: this build has no window face; use --headless" << std::endl;
            return 2;
        }
#endif
    }
    return RunHeadlessProgram(line);
}
