/*
 * Turns a parsed command line into process-wide settings, application options and a hardware
 * configuration, and runs the program without a window from start to end. The installer handed to
 * SetRemoteServerInstaller sits in a file-wide pointer, so it affects only options built after
 * that call. RunHeadlessProgram opens the hardware's ports before it builds the options and the
 * application, and both then work with that same hardware object.
 */
#include "orbitrax/app/ProgramSetup.h"

#include "orbitrax/app/CTestInput.h"

#include <iostream>

#include "orbitrax/app/CHeadlessFace.h"
#include "platform/DriveMap.h"
#include "platform/Paths.h"
#include "platform/TerminationSignals.h"
#include "platform/Uptime.h"

void ApplyProcessSettings(const CCommandLine& line) {
    if (!line.configFolder.empty()) platform::SetConfigFolder(line.configFolder);
    if (!line.runtimeFolder.empty()) platform::SetRuntimeFolder(line.runtimeFolder);
    if (!line.driveRoot.empty()) platform::Drives().SetRoot(line.driveRoot);
    for (const auto& [letter, folder] : line.drives) platform::Drives().SetDrive(letter, folder);
    // The command line counts seconds and the platform milliseconds: 90 becomes 90000. An offset
    // of 0 that was given is still applied; only an absent one is skipped.
    if (line.uptimeOffsetSeconds) platform::SetUptimeOffsetMilliseconds(*line.uptimeOffsetSeconds * 1000);
}

namespace {
RemoteServerInstaller g_remoteServer = nullptr;
}

void SetRemoteServerInstaller(RemoteServerInstaller installer) { g_remoteServer = installer; }

CApplicationOptions ApplicationOptionsFor(const CCommandLine& line, CCardHardware* hardware) {
    CApplicationOptions o;
    o.configFolder = line.configFolder;
    o.runtimeFolder = line.runtimeFolder;
    o.startFolder = line.startFolder;
    o.shutdownCommand = line.shutdownCommand;
    o.rebootCommand = line.rebootCommand;
    o.openDataFile = line.openDataFile;
    o.autoPlay = line.autoPlay;
    o.frontPanel = line.frontPanel;
    o.modulatorFolder = line.modulatorFolder;
    // Runs last, so the installer finds the command line's values already in the options and its
    // own changes stand.
    if (g_remoteServer) g_remoteServer(o, line, hardware);
    return o;
}

CCardHardwareConfig HardwareConfigFor(const CCommandLine& line) {
    CCardHardwareConfig c;
    c.mainBoards = line.mainBoards;
    c.optionBoard = line.optionBoard;
    c.fault = line.driverFault;
    c.playPort = line.playPort;
    c.recordPort = line.recordPort;
    c.modulatorFolder = line.modulatorFolder;
    return c;
}

int RunHeadlessProgram(const CCommandLine& line) {
    CHeadlessFace face(std::cerr);
    CCardHardware hardware(HardwareConfigFor(line));
    std::string error;
    if (hardware.OpenPorts(error) != 0) {
        std::cerr << "orbitrax: " << error << std::endl;
        return 2;
    }
    CApplicationOptions options = ApplicationOptionsFor(line, &hardware);
    // Declared before the application because frameCommand keeps a reference to it: locals are
    // destroyed in reverse order, so the application goes first.
    CTestInput testInput(line.testInput);
    if (!line.testInput.empty())
        options.frameCommand = [&testInput](const platform::Message& m) -> intptr_t { testInput.Handle(m);
            return 0;
        };
    CApplication app(face, face, hardware, std::move(options));
    platform::CloseOnTerminationSignal(&app.MainWindow());
    // Stays 1 when InitInstance fails; that path still detaches the signal handler and calls
    // ExitInstance below.
    int rc = 1;
    if (app.InitInstance() == kAppOk) {
        if (!line.testInput.empty()) testInput.Start(app.MainWindow(), app.Instrument());
        face.Log("started");
        app.Run();
        testInput.Stop();
        rc = 0;
    }
    platform::CloseOnTerminationSignal(nullptr);  // the window goes before the signal thread does
    app.ExitInstance();
    if (rc == 0) face.Log("stopped");
    return rc;
}
