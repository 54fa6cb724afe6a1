#include "orbitrax/app/qt/WindowProgram.h"

#include <QApplication>
#include <iostream>

#include "orbitrax/app/CApplication.h"
#include "orbitrax/app/CCardHardware.h"
#include "orbitrax/app/ProgramSetup.h"
#include "orbitrax/app/qt/CQtMainWindow.h"
#include "orbitrax/dialogs/DialogContext.h"
#include "orbitrax/dialogs/OptionDialogOps.h"
#include "orbitrax/dialogs/qt/CQtDialogs.h"
#include "platform/TerminationSignals.h"

CQtMainWindow::Attachment AttachWindow(CQtMainWindow& window, CApplication& app, UserDialogs& dialogs) {
    CQtMainWindow::Attachment attached = window.Attach(app.MainWindow(), app.Frame());
    window.SetFrameParts(&app.Menus(), &app.Instrument());
    window.SetLayout(&app.PrivateSetting());
    window.SetDialogs(&dialogs);
    return attached;
}

int RunWindowProgram(const CCommandLine& line, int argc, char** argv) {
    QApplication qapp(argc, argv);
    CCardHardware hardware(HardwareConfigFor(line));
    std::string error;
    if (hardware.OpenPorts(error) != 0) {
        std::cerr << ("orbitrax: " + std::string(error) + "\n") << std::flush;
        return 2;
    }
    // The window outlives the application: its service of the application's queue ends first.
    CQtMainWindow window;
    int rc = 1;
    {
        CApplicationOptions options = ApplicationOptionsFor(line, &hardware);
        // The start-up's waits (the front-panel search) keep the window painted and its queue served.
        options.sleep = [](int ms) { CQtMainWindow::ServeFor(ms); };
        CApplication app(window, window, hardware, options);
        // The menus' dialogs: the file dialogs and the instrument's, over the application's instrument,
        // with the fitted option card's operations (1394 link, modulator calibration).
        orbitrax::dialogs::OptionDialogOps optionOps(app.Instrument());
        orbitrax::dialogs::CDialogCommands::Context context = orbitrax::dialogs::DialogContextFor(app, &hardware.Card());
        optionOps.Fill(context, app.Instrument().OptionBoard());
        orbitrax::dialogs::qt::CQtDialogs dialogs(&window, window, &app.PrivateSetting(), app.Instrument(), context);
        const CQtMainWindow::Attachment attached = AttachWindow(window, app, dialogs);
        platform::CloseOnTerminationSignal(&app.MainWindow());
        window.show();
        window.raise();
        window.activateWindow();            // the keys of the front panel go to the window that has the focus
        QCoreApplication::processEvents();  // on the screen before the start-up's first wait
        if (app.InitInstance() == kAppOk) {
            std::cerr << "orbitrax: started\n" << std::flush;
            if (!app.MainWindow().IsStopped()) qapp.exec();
            rc = 0;
        }
        platform::CloseOnTerminationSignal(nullptr);
        app.ExitInstance();
    }
    if (rc == 0) std::cerr << "orbitrax: stopped\n" << std::flush;
    return rc;
}
