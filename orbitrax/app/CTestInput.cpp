/*
 * Lets a test drive the instrument through text lines. The reader thread collects bytes in Run and
 * cuts them into lines; Take turns a line into a posted command or a queued function. Handle then
 * runs the queued functions on the thread that handles the window's messages, so the reader never
 * calls the instrument itself. The queue is shared under m_lock, and the atomic stop flag ends the
 * reader.
 */
#include "orbitrax/app/CTestInput.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <sstream>

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/Trace.h"

void CTestInput::Start(platform::MessageQueue& window, CInstrument& instrument) {
    // A second Start while the thread exists does nothing. The pointers are set before the thread
    // is created because Take uses m_window without a lock.
    if (m_thread.joinable()) return;
    m_window = &window;
    m_instrument = &instrument;
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
}

void CTestInput::Stop() {
    m_stop = true;
    // Joining makes it certain that the reader no longer uses the window. It may take about 100
    // ms, the poll timeout, before the flag is seen.
    if (m_thread.joinable()) m_thread.join();
}

bool CTestInput::Handle(const platform::Message& message) {
    if (message.msg != platform::WM_COMMAND || message.wParam != orbitrax::kCmdTestInput || !m_instrument) return false;
    std::vector<std::function<void(CInstrument&)>> work;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The list is swapped out so the lock is not held while the settings run, and the reader
        // can queue more meanwhile. One message may run several queued functions; the messages
        // that follow then find the list empty and still count as handled.
        work.swap(m_pending);
    }
    for (auto& f : work) f(*m_instrument);
    return true;
}

void CTestInput::Take(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    double value = 0;
    // Both a word and a number are required; a line without them is dropped without a trace.
    if (!(in >> word >> value)) return;
    if (word == "key") {
        m_window->Post(orbitrax::CommandMessage(static_cast<uintptr_t>(value)));
        return;
    }
    std::function<void(CInstrument&)> f;
    if (word == "size") f = [value](CInstrument& i) { i.SetRecordSizeMB(static_cast<int>(value)); };
    if (word == "trigger") f = [value](CInstrument& i) { i.SetTriggerPercent(static_cast<int>(value)); };
    if (word == "update") f = [value](CInstrument& i) { i.SetUpdate(value != 0); };
    if (word == "loop") f = [value](CInstrument& i) { i.SetLoop(value != 0); };
    if (word == "rate") f = [value](CInstrument& i) { i.SetRateMbps(value); };
    if (!f) {
        platform::Trace("test input: ignored \"%s\"", line.c_str());
        return;
    }
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_pending.push_back(std::move(f));
    }
    // Posted after the function is queued, so the message cannot arrive before its work is there.
    m_window->Post(orbitrax::CommandMessage(orbitrax::kCmdTestInput));
}

void CTestInput::Run() {
    // Opened without waiting for a writer, so that the program can end while no test writes.
    const int fd = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        platform::Trace("test input: cannot open %s", m_fifo.c_str());
        return;
    }
    std::string pending;
    char buffer[512];
    while (!m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            // No writer (EOF on a FIFO): wait instead of spinning.
            ::usleep(50'000);
            continue;
        }
        // Reads need not end at a line break, so the rest is kept: "size 10" followed by "0\n" is
        // taken as "size 100". A last line without a newline waits for one.
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            Take(pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
    }
    ::close(fd);
}
