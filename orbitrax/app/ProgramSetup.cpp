#include "orbitrax/app/ProgramSetup.h"

#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <thread>

#include "orbitrax/app/CHeadlessFace.h"
#include "platform/DriveMap.h"
#include "platform/Paths.h"
#include "platform/Uptime.h"

void ApplyProcessSettings(const CCommandLine& line) {
    if (!line.configFolder.empty()) platform::SetConfigFolder(line.configFolder);
    if (!line.runtimeFolder.empty()) platform::SetRuntimeFolder(line.runtimeFolder);
    if (!line.driveRoot.empty()) platform::Drives().SetRoot(line.driveRoot);
    for (const auto& [letter, folder] : line.drives) platform::Drives().SetDrive(letter, folder);
    if (line.uptimeOffsetSeconds) platform::SetUptimeOffsetMilliseconds(*line.uptimeOffsetSeconds * 1000);
}

CApplicationOptions ApplicationOptionsFor(const CCommandLine& line) {
    CApplicationOptions o;
    o.configFolder = line.configFolder;
    o.runtimeFolder = line.runtimeFolder;
    o.startFolder = line.startFolder;
    o.shutdownCommand = line.shutdownCommand;
    o.rebootCommand = line.rebootCommand;
    return o;
}

CCardHardwareConfig HardwareConfigFor(const CCommandLine& line) {
    CCardHardwareConfig c;
    c.mainBoards = line.mainBoards;
    c.optionBoard = line.optionBoard;
    c.fault = line.driverFault;
    c.playPort = line.playPort;
    c.recordPort = line.recordPort;
    return c;
}

void BlockTerminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void CloseOnTerminationSignal(platform::MessageQueue& window) {
    std::thread([&window] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        // The window's queue outlives this thread's use of it: main() returns only after the loop
        // that this message ends, and the process ends with it.
        window.Post(platform::WM_CLOSE);
    }).detach();
}

int RunHeadlessProgram(const CCommandLine& line) {
    CHeadlessFace face(std::cerr);
    CCardHardware hardware(HardwareConfigFor(line));
    std::string error;
    if (hardware.OpenPorts(error) != 0) {
        std::cerr << "orbitrax: " << error << std::endl;
        return 2;
    }
    CApplication app(face, face, hardware, ApplicationOptionsFor(line));
    CloseOnTerminationSignal(app.MainWindow());
    if (app.InitInstance() != kAppOk) {
        app.ExitInstance();
        return 1;
    }
    face.Log("started");
    app.Run();
    app.ExitInstance();
    face.Log("stopped");
    return 0;
}
