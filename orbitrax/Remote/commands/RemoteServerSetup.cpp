/*
 * Fills the application's hooks with functions that share one remote server. The start hook
 * creates it, the stop hook destroys it, and the restart and error hooks first look whether it
 * exists. What they share is a pointer to the owning pointer, so hooks copied before the start
 * still see the server made later.
 */
#include "orbitrax/Remote/commands/RemoteServerSetup.h"

#include <iostream>
#include <memory>

#include "orbitrax/Remote/commands/CRemoteControl.h"
#include "orbitrax/engine/CCardLibrary.h"
#include "platform/Trace.h"

namespace orbitrax {

void InstallRemoteServer(CApplicationOptions& options, const CCommandLine& line, CCardHardware* hardware)
{
    // The hooks share the server; it lives from the start-up to the end of the application.
    auto server = std::make_shared<std::unique_ptr<CRemoteControl>>();
    RemoteControlOptions remote;
    remote.bindAddress = line.remoteBind;
    // Without a card both version functions stay empty, and idnQuery then reports zeros. The
    // captured pointer must outlive the server.
    if (hardware) {
        remote.mainBoardVersions = [hardware] {
            uint32_t hw = 0, code = 0;
            hardware->Card().MainBoardVersions(hw, code);
            return BoardVersions{static_cast<int>(hw), static_cast<int>(code)};
        };
        remote.optionVersions = [hardware](int values[5]) { return hardware->OptionVersions(values); };
    }
    remote.tableFailure = [](const char* caption, const std::string& text) {
        std::cerr << caption << ": " << text << std::flush;
    };
    const std::vector<std::string> messages = line.scpiMessages;
    options.startRemoteServer = [server, remote, messages](CInstrument& instrument, platform::MessageQueue& window) {
        *server = std::make_unique<CRemoteControl>(instrument, &window, remote);
        // Start-up messages are run, with their replies on standard output, before the server
        // starts.
        if (!messages.empty())
            (*server)->RunMessages(messages, std::cout);
        return (*server)->Start();
    };
    options.stopRemoteServer = [server] { server->reset(); };
    options.restartRemoteServer = [server] {
        if (*server)
            (*server)->Restart();
    };
    // With no server, before the start or after the stop, the error goes to the trace.
    options.remoteError = [server](const std::string& text) {
        if (*server)
            (*server)->ReportRemoteError(text);
        else
            platform::Trace("remote run: %s", text.c_str());
    };
}

} // namespace orbitrax
