/*
 * Runs the application behind its Qt window, which serves as both user interface and frame face.
 * The queue is attached before InitInstance, so start-up messages are already pumped. Returns 2 if
 * the ports fail to open, 1 if InitInstance fails, otherwise 0.
 */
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
    CloseOnTerminationSignal(&app.MainWindow());
    window.show();
    int rc = 1;
    if (app.InitInstance() == kAppOk) {
        std::cerr << "orbitrax: started" << std::endl;
        // A quit() made before exec() has no effect, so the loop is not entered once start-up has
        // stopped the queue.
        if (!app.MainWindow().IsStopped()) qapp.exec();
        rc = 0;
    }
    CloseOnTerminationSignal(nullptr);
    app.ExitInstance();
    if (rc == 0) std::cerr << "orbitrax: stopped" << std::endl;
    return rc;
}
