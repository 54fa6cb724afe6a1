#pragma once
// What dashlet's tests stand in for the world: a face that records its boxes, an injector that records
// its keys, and the two outputs kept as text.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dashlet/CDashletLog.h"
#include "dashlet/DashletUserInterface.h"
#include "dashlet/KeyInjector.h"

namespace dashlet::test {

struct Box {
    std::string caption;
    std::string text;
    bool operator==(const Box&) const = default;
};

class RecordingUi : public DashletUserInterface {
public:
    void ShowMessage(BoxKind, std::string_view caption, std::string_view text) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_boxes.push_back({std::string(caption), std::string(text)});
    }
    void ShowAbout() override {
        std::lock_guard<std::mutex> guard(m_mutex);
        ++m_abouts;
    }
    std::vector<Box> Boxes() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_boxes;
    }
    int Abouts() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_abouts;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Box> m_boxes;
    int m_abouts = 0;
};

class RecordingKeys : public KeyInjector {
public:
    void Inject(const KeyEvent& event) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_events.push_back(event);
        m_changed.notify_all();
    }
    // The events once at least `count` have come (or what came within the time-out).
    std::vector<KeyEvent> WaitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, timeout, [&] { return m_events.size() >= count; });
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<KeyEvent> m_events;
};

// The trace and the log kept as text that a test may read while another thread writes.
class LockedText : public std::stringbuf {
public:
    std::string Text() {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        return str();
    }

protected:
    int overflow(int c) override {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        return std::stringbuf::overflow(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        return std::stringbuf::xsputn(s, n);
    }

private:
    std::recursive_mutex m_mutex;  // the base's xsputn calls overflow
};

struct Outputs {
    std::string Trace() { return traceText.Text(); }
    std::string Log() { return logText.Text(); }

    LockedText traceText;
    LockedText logText;
    std::ostream trace{&traceText};
    std::ostream log{&logText};
    CDashletLog dashletLog{trace, log};
};

// Waits for a condition that another thread brings about, without a fixed sleep.
template <typename Predicate>
bool Eventually(Predicate done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace dashlet::test
