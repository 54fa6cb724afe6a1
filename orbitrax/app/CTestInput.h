#pragma once
// A test-only input for the headless face, for end-to-end tests that have no remote client: a thread
// reads lines from a FIFO and hands them to the main thread. "key ID" posts the menu command ID (32813
// is the Record key); "size MB", "trigger PERCENT", "update 0|1", "loop 0|1" and "rate MBPS" set what a
// remote client would. Anything else is traced and ignored. The program reads it only when started with --test-input.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageQueue.h"

class CInstrument;

class CTestInput {
public:
    explicit CTestInput(std::string fifo) : m_fifo(std::move(fifo)) {}
    ~CTestInput() { Stop(); }
    CTestInput(const CTestInput&) = delete;
    CTestInput& operator=(const CTestInput&) = delete;

    void Start(platform::MessageQueue& window, CInstrument& instrument);
    void Stop();
    // The main window's share: runs the settings queued by the reader (kCmdTestInput). True when it was that.
    bool Handle(const platform::Message& message);

private:
    void Run();
    void Take(const std::string& line);

    std::string m_fifo;
    platform::MessageQueue* m_window = nullptr;
    CInstrument* m_instrument = nullptr;
    std::mutex m_lock;
    std::vector<std::function<void(CInstrument&)>> m_pending;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
