#include "orbitrax/Remote/commands/CRemoteControl.h"

#include <chrono>
#include <cstdio>

#include "orbitrax/KestrelSrc/cp.h"
#include "orbitrax/KestrelSrc/memdriver.h"
#include "orbitrax/KestrelSrc/parsetree.h"
#include "orbitrax/KestrelSrc/statushand.h"
#include "orbitrax/Remote/commands/CommandTables.h"
#include "orbitrax/Remote/commands/OptionCommandSets.h"
#include "orbitrax/Remote/commands/RemoteErrorLog.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/MessageQueue.h"

namespace orbitrax {

CRemoteControl::CRemoteControl(CInstrument& instrument, platform::MessageQueue* window, RemoteControlOptions options)
    : m_instrument(instrument), m_window(window), m_options(std::move(options))
{
}

CRemoteControl::~CRemoteControl() { Stop(); }

RemoteHost CRemoteControl::MakeHost(NetworkDriver* transport, platform::Event* halt)
{
    RemoteHost host(m_instrument);
    host.window = m_window;
    host.transport = transport;
    host.halt = halt;
    host.mainBoardVersions = m_options.mainBoardVersions;
    host.optionVersions = m_options.optionVersions;
    return host;
}

int CRemoteControl::Start()
{
    Stop();
    m_finished = false;
    // 0 while opening, 1 listening, -1 failed.
    auto opened = std::make_shared<std::atomic<int>>(0);
    m_thread = std::thread([this, opened] { MainThread(opened); });
    while (opened->load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return opened->load() > 0 ? 0 : -1;
}

void CRemoteControl::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_driver)
            m_driver->Halt();
    }
    // A handler may be waiting for the main window: keep it served until the thread has ended.
    const bool owner = m_window && m_window->IsOwnerThread();
    while (!m_finished.load()) {
        if (!owner || !m_window->PumpFor(std::chrono::milliseconds(5)))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_thread.join();
    m_port = 0;
}

void CRemoteControl::Restart()
{
    Stop();
    Start();
}

void CRemoteControl::MainThread(std::shared_ptr<std::atomic<int>> opened)
{
    const RemoteSocketSettings socket = m_instrument.RemoteSocket();
    kestrel::StatusHandler status;
    NetworkDriver driver;
    driver.SetPort(socket.port);
    driver.SetRxTerm(socket.rxTerm);
    driver.SetTxTerm(socket.txTerm);
    driver.SetBindAddress(m_options.bindAddress);
    if (m_options.lines)
        driver.SetLineSink(m_options.lines);
    platform::MessageQueue* window = m_window;
    driver.SetConnectionNotify([window](bool connected) {
        if (window)
            window->Post(RemoteNotifyMessage{RemoteNotify::Connection, connected ? 1 : 0}.ToMessage());
    });
    if (driver.Open() != 0) {
        if (m_options.lines)
            m_options.lines(true, "Unable to open GPIB driver\n");
        else
            std::fputs("Unable to open GPIB driver\n", stderr);
        m_finished = true;
        opened->store(-1);
        return;
    }

    kestrel::ParseTree tree;
    for (const TableFailure& f : LoadCommandTables(tree, m_instrument.OptionBoard()))
        if (m_options.tableFailure)
            m_options.tableFailure(f.caption, f.text);
    RemoteHost host = MakeHost(&driver, &driver.HaltEvent());
    kestrel::CommandProcessor cp(tree, status, driver);
    cp.setContext(&host);
    status.attach(&driver);
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_driver = &driver;
        m_status = &status;
    }
    m_port = driver.BoundPort();
    opened->store(1);
    driver.StartThreads();
    cp.run();
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_driver = nullptr;
        m_status = nullptr;
    }
    driver.Close();
    status.attach(nullptr);
    m_finished = true;
}

void CRemoteControl::ReportToStatus(const kestrel::ErrorInfo& e)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_status)
        m_status->report(e);
}

void CRemoteControl::ReportRemoteError(const std::string& text)
{
    kestrel::ErrorInfo e;
    e.set(-200, nullptr);
    e.setDetail(text);
    ReportToStatus(e);
    const CFileListRecorder& list = m_instrument.FileList();
    if (!list.Logging())
        return;
    if (AppendRemoteLog(HostPath(list.LogPath()), e) != 0) {
        kestrel::ErrorInfo logError;
        logError.set(-200, "Log file error");
        ReportToStatus(logError);
    }
}

int CRemoteControl::RunMessages(const std::vector<std::string>& messages, std::ostream& out)
{
    kestrel::ParseTree tree;
    for (const TableFailure& f : LoadCommandTables(tree, m_instrument.OptionBoard()))
        out << f.caption << ": " << f.text;
    kestrel::StatusHandler status;
    kestrel::MemDriver driver;
    RemoteHost host = MakeHost(nullptr, nullptr);
    kestrel::CommandProcessor cp(tree, status, driver);
    cp.setContext(&host);
    int errors = 0;
    for (const std::string& message : messages) {
        driver.responses.clear();
        driver.clearInput();
        driver.feedMessage(message);
        cp.run();
        for (const std::string& response : driver.responses)
            out << response << "\n";
        while (status.queueCount()) {
            const kestrel::ErrorInfo e = status.takeOldest();
            std::string text = kestrel::scpiErrorText(e.code);
            if (e.message)
                text += std::string(",") + e.message;
            if (e.detailLen)
                text += "," + std::string(e.detailText());
            out << message << ": " << e.code << ",\"" << text << "\"\n";
            ++errors;
        }
    }
    out.flush();
    return errors;
}

} // namespace orbitrax
