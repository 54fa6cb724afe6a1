#include "orbitrax/app/qt/WindowProgram.h"

#include <QApplication>

#include <iostream>

#include "orbitrax/app/CApplication.h"
#include "orbitrax/app/CCardHardware.h"
#include "orbitrax/app/ProgramSetup.h"
#include "orbitrax/app/qt/CQtMainWindow.h"

int RunWindowProgram(const CCommandLine& line, int argc, char** argv) {
    QApplication qapp(argc, argv);
    CCardHardware hardware(HardwareConfigFor(line));
    std::string error;
    if (hardware.OpenPorts(error) != 0) {
        std::cerr << "orbitrax: " << error << std::endl;
        return 2;
    }
    CQtMainWindow window;
    CApplication app(window, window, hardware, ApplicationOptionsFor(line));
    window.Attach(app.MainWindow(), app.Frame());
    CloseOnTerminationSignal(app.MainWindow());
    window.show();
    if (app.InitInstance() != kAppOk) {
        app.ExitInstance();
        return 1;
    }
    std::cerr << "orbitrax: started" << std::endl;
    if (!app.MainWindow().IsStopped()) qapp.exec();
    app.ExitInstance();
    std::cerr << "orbitrax: stopped" << std::endl;
    return 0;
}
