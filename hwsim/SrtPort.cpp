/*
 * Runs one SRT connection on a thread of its own, with a byte-limited queue between that thread
 * and the board's side. For an output, SendPayload fills the queue and SendOne empties it into the
 * socket; for an input, ReceiveOne fills it and Poll empties it into Deliver. When a connection
 * breaks, Disconnect closes it and Run goes on to Accept or Reconnect until there is a new one.
 * OpenSrtPort makes the first socket, so a caller is already connected when the thread starts,
 * while a listener still waits for its peer.
 */
#include "hwsim/SrtPort.h"

#include <srt/srt.h>
#include <sys/syslog.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "hwsim/DatagramPort.h"
#include "hwsim/PortAddress.h"
#include "platform/Trace.h"

namespace hwsim {

namespace {

constexpr std::size_t kMaxMessage = 1316;      // the live-mode payload every SRT peer takes
constexpr std::size_t kQueueBytes = 4u << 20;  // about a second at 32 Mbit/s
constexpr int kWaitMs = 200;                   // how often the thread looks at its stop flag
constexpr auto kReconnectPause = std::chrono::seconds(1);
constexpr auto kTraceEvery = std::chrono::seconds(10);

void LibraryLog(void*, int, const char*, int, const char* area, const char* message) {
    // A null pointer must not reach %s, so it becomes an empty text.
    platform::Trace("srt %s: %s", area ? area : "", message ? message : "");
}

void StartLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        srt_startup();
        srt_setloglevel(LOG_ERR);
        srt_setloghandler(nullptr, LibraryLog);
    });
}

// The library keeps the last error per thread, so this must run on the thread of the failed call
// and before another SRT call replaces the text.
std::string LastError() {
    return srt_getlasterror_str();
}

class SrtPort : public DatagramPort {
public:
    SrtPort(PortAddress a, PortDirection direction, bool listener, SRTSOCKET listen, SRTSOCKET conn)
        : DatagramPort(kMaxMessage),
          m_address(std::move(a)),
          m_direction(direction),
          m_listener(listener),
          m_listen(listen),
          m_conn(conn) {
        m_stats.connected = conn != SRT_INVALID_SOCK;
        if (m_stats.connected) platform::Trace("stream port \"%s\": SRT connected", m_address.spec.c_str());
        // Started last, when the members that Run reads have their values.
        m_thread = std::thread([this] { Run(); });
    }

    ~SrtPort() override {
        Flush();
        // The wait gives up the lock, so SendOne can go on emptying the queue. An empty queue may
        // still mean one message in SendOne's hands; the join lets that send finish. The sockets
        // are closed after the join because the thread uses them without a lock.
        std::unique_lock<std::mutex> g(m_lock);
        // What the board handed over still goes to a connected peer, for a moment.
        m_cv.wait_for(g, std::chrono::seconds(1), [&] { return m_queue.empty() || !m_stats.connected; });
        m_stop = true;
        g.unlock();
        m_cv.notify_all();
        m_thread.join();
        if (m_conn != SRT_INVALID_SOCK) srt_close(m_conn);
        if (m_listen != SRT_INVALID_SOCK) srt_close(m_listen);
    }

    Statistics GetStatistics() const override {
        std::lock_guard<std::mutex> g(m_lock);
        return m_stats;
    }

    std::string StatusText() const override {
        std::lock_guard<std::mutex> g(m_lock);
        if (!m_stats.connected) return m_listener ? "SRT waiting for a caller" : "SRT not connected";
        char text[160];
        std::snprintf(text, sizeof text, "SRT RTT %.1f ms lost %llu retransmitted %llu dropped %llu",
                      m_stats.rttMs, static_cast<unsigned long long>(m_stats.lost),
                      static_cast<unsigned long long>(m_stats.retransmitted),
                      static_cast<unsigned long long>(m_stats.dropped));
        return text;
    }

private:
    void SendPayload(const uint8_t* payload, std::size_t size, uint64_t) override {
        std::lock_guard<std::mutex> g(m_lock);
        // The board is never made to wait: a payload that does not fit is dropped and counted.
        // With messages of 1316 bytes, 3187 fit (4,194,092 of 4,194,304 bytes) and the next is
        // refused. Without a connection nothing is queued, so a new peer starts with current data,
        // not with a backlog.
        if (!m_stats.connected || m_queued + size > kQueueBytes) {
            ++m_dropped;
            Publish();
            return;
        }
        m_queued += size;
        m_queue.emplace_back(payload, payload + size);
        m_cv.notify_all();
    }

    bool Poll() override {
        std::vector<uint8_t> message;
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (m_queue.empty()) return false;
            // The swap takes the bytes without copying them, and Deliver then runs without the
            // lock, so the thread can go on queueing meanwhile.
            message.swap(m_queue.front());
            m_queue.pop_front();
            m_queued -= message.size();
        }
        Deliver(message.data(), message.size());
        return true;
    }

    void Run() {
        auto lastSample = std::chrono::steady_clock::now();
        auto lastTrace = lastSample;
        std::vector<uint8_t> buffer(1500);
        int eid = -1;
        if (m_listener) {
            // A plain srt_accept would block until a caller came. Waiting on the epoll first
            // limits each try to kWaitMs, so the stop flag is still seen.
            eid = srt_epoll_create();
            const int events = SRT_EPOLL_IN | SRT_EPOLL_ERR;
            srt_epoll_add_usock(eid, m_listen, &events);
        }
        while (!Stopping()) {
            if (m_conn == SRT_INVALID_SOCK) {
                m_listener ? Accept(eid) : Reconnect();
                // Back to the stop test: the attempt may have failed, and the code below needs a
                // connection.
                continue;
            }
            if (m_direction == PortDirection::Output)
                SendOne();
            else
                ReceiveOne(buffer);
            const auto now = std::chrono::steady_clock::now();
            if (now - lastSample >= std::chrono::seconds(1)) {
                lastSample = now;
                // Tested only when a sample is due, so the trace follows the one-second samples
                // and comes about every tenth one.
                const bool trace = now - lastTrace >= kTraceEvery;
                if (trace) lastTrace = now;
                Sample(trace);
            }
        }
        if (eid >= 0) srt_epoll_release(eid);
    }

    bool Stopping() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_stop;
    }

    void SendOne() {
        std::vector<uint8_t> message;
        {
            std::unique_lock<std::mutex> g(m_lock);
            m_cv.wait_for(g, std::chrono::milliseconds(kWaitMs), [&] { return m_stop || !m_queue.empty(); });
            // A wait that ran out returns with nothing sent, which lets Run take its sample on an
            // idle output. On a stop, what is still queued stays unsent.
            if (m_stop || m_queue.empty()) return;
            message.swap(m_queue.front());
            m_queue.pop_front();
            m_queued -= message.size();
        }
        m_cv.notify_all();  // a closing port waits for the queue to empty
        if (srt_sendmsg2(m_conn, reinterpret_cast<const char*>(message.data()),
                         static_cast<int>(message.size()), nullptr) != SRT_ERROR) {
            std::lock_guard<std::mutex> g(m_lock);
            ++m_stats.datagrams;
            return;
        }
        // This costs one message, not the connection. Other errors end the connection.
        if (srt_getlasterror(nullptr) == SRT_EASYNCSND) {  // the library's buffer stayed full
            std::lock_guard<std::mutex> g(m_lock);
            ++m_dropped;
            Publish();
            return;
        }
        Disconnect(LastError());
    }

    void ReceiveOne(std::vector<uint8_t>& buffer) {
        const int n = srt_recvmsg2(m_conn, reinterpret_cast<char*>(buffer.data()),
                                   static_cast<int>(buffer.size()), nullptr);
        if (n == SRT_ERROR) {
            const int e = srt_getlasterror(nullptr);
            // Running out of time is normal when the peer is silent: Run looks at the stop flag
            // and comes back. Other errors end the connection. The text is fetched before
            // Disconnect makes SRT calls of its own.
            if (e != SRT_EASYNCRCV && e != SRT_ETIMEOUT) Disconnect(LastError());
            return;
        }
        std::lock_guard<std::mutex> g(m_lock);
        ++m_stats.datagrams;
        // The oldest goes first: what the board takes next should be what arrived last.
        while (!m_queue.empty() && m_queued + static_cast<std::size_t>(n) > kQueueBytes) {
            m_queued -= m_queue.front().size();
            m_queue.pop_front();
            ++m_dropped;
            Publish();
        }
        m_queue.emplace_back(buffer.begin(), buffer.begin() + n);
        m_queued += static_cast<std::size_t>(n);
    }

    // Runs on the port's thread and must be called without m_lock, which it and Sample take
    // themselves. Sample comes first because the library's counts can be read only while the
    // socket is open; if that fails, the last sample stands.
    void Disconnect(const std::string& why) {
        Sample(false);
        srt_close(m_conn);
        // This value is what sends Run to Accept or Reconnect.
        m_conn = SRT_INVALID_SOCK;
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_stats.connected = false;
            ++m_stats.failures;
            // The next connection's counts start again at 0.
            m_earlier.lost += m_current.lost;
            // Sample overwrites m_current, so a closed connection's counts have to move to
            // m_earlier or the totals would fall back. With 5 lost on the first connection and 2
            // on the second, the port shows 7.
            m_earlier.retransmitted += m_current.retransmitted;
            m_earlier.dropped += m_current.dropped;
            m_current = {};
            // Unsent output would be stale for the next peer, so it is dropped and counted. An
            // input keeps its queue: those messages did arrive, and Poll can still deliver them.
            if (m_direction == PortDirection::Output) {
                m_dropped += m_queue.size();
                m_queue.clear();
                m_queued = 0;
            }
            Publish();
        }
        // A destructor waiting for the queue to empty stops waiting once the connection is gone.
        m_cv.notify_all();
        ReportFailure(m_address.spec, "SRT connection lost: " + why);
    }

    // Called on the port's thread for a connection made after the start. The timeouts bring the
    // send and receive calls back to Run, so a silent peer cannot hold up a stop.
    void Connected(SRTSOCKET conn) {
        int timeout = kWaitMs;
        srt_setsockflag(conn, SRTO_RCVTIMEO, &timeout, sizeof timeout);
        srt_setsockflag(conn, SRTO_SNDTIMEO, &timeout, sizeof timeout);
        m_conn = conn;
        std::lock_guard<std::mutex> g(m_lock);
        m_stats.connected = true;
        platform::Trace("stream port \"%s\": SRT connected", m_address.spec.c_str());
    }

    void Accept(int eid) {
        SRTSOCKET ready[1];
        int count = 1;
        // Nobody called within kWaitMs, or the wait failed; in both cases Run tests the stop flag
        // and tries again.
        if (srt_epoll_wait(eid, ready, &count, nullptr, nullptr, kWaitMs, nullptr, nullptr, nullptr,
                           nullptr) <= 0)
            return;
        sockaddr_storage peer{};
        int length = sizeof peer;
        const SRTSOCKET conn = srt_accept(m_listen, reinterpret_cast<sockaddr*>(&peer), &length);
        // While this connection lasts, Run does not come here, so the port serves one caller at a
        // time. A failed accept leaves m_conn invalid and is tried again.
        if (conn != SRT_INVALID_SOCK) Connected(conn);
    }

    // Defined after Call, which it needs.
    void Reconnect();

    void Sample(bool trace) {
        SRT_TRACEBSTATS perf{};
        // The last argument 0 leaves the library's counters running. They are totals since the
        // connection began, so they replace m_current below and are not added to it.
        if (m_conn == SRT_INVALID_SOCK || srt_bstats(m_conn, &perf, 0) != 0) return;
        const bool out = m_direction == PortDirection::Output;
        std::lock_guard<std::mutex> g(m_lock);
        m_current.lost = static_cast<uint64_t>(out ? perf.pktSndLossTotal : perf.pktRcvLossTotal);
        m_current.retransmitted = static_cast<uint64_t>(perf.pktRetransTotal);
        m_current.dropped = static_cast<uint64_t>(out ? perf.pktSndDropTotal : perf.pktRcvDropTotal);
        m_stats.rttMs = perf.msRTT;
        // Before the trace, so that its line shows the totals over all connections and not the
        // previous sample.
        Publish();
        if (trace)
            platform::Trace(
                "stream port \"%s\": SRT RTT %.2f ms, lost %llu, retransmitted %llu, dropped %llu, "
                "%s %llu, %.3f Mbit/s",
                m_address.spec.c_str(), m_stats.rttMs, static_cast<unsigned long long>(m_stats.lost),
                static_cast<unsigned long long>(m_stats.retransmitted),
                static_cast<unsigned long long>(m_stats.dropped), out ? "sent" : "received",
                static_cast<unsigned long long>(m_stats.datagrams),
                out ? perf.mbpsSendRate : perf.mbpsRecvRate);
    }

    // The figures shown: this port's drops and the library's counts over every connection (lock held).
    void Publish() {
        m_stats.lost = m_earlier.lost + m_current.lost;
        m_stats.retransmitted = m_earlier.retransmitted + m_current.retransmitted;
        // m_dropped runs on across connections and needs no earlier part: 3 dropped here, 10 by
        // the library on closed connections and 2 on this one show as 15.
        m_stats.dropped = m_dropped + m_earlier.dropped + m_current.dropped;
    }

    PortAddress m_address;
    PortDirection m_direction;
    bool m_listener;
    SRTSOCKET m_listen;
    SRTSOCKET m_conn;  // the thread's own once it runs

    // Guards the stop flag, the queue with its size, the drop and library counts, and m_stats. No
    // SRT call is made while it is held, so a slow network does not block SendPayload or Poll.
    mutable std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_stop = false;
    std::deque<std::vector<uint8_t>> m_queue;
    // The sum of the message sizes in m_queue. Each push, pop and clear must change it under the
    // same lock, or the kQueueBytes limit drifts.
    std::size_t m_queued = 0;
    uint64_t m_dropped = 0;  // by this port (the library counts its own)
    struct LibraryCounts {
        uint64_t lost = 0, retransmitted = 0, dropped = 0;
    } m_earlier, m_current;  // closed connections, the one that runs
    Statistics m_stats;
    std::thread m_thread;
};

// A socket with the port's options, for a caller or a listener.
SRTSOCKET MakeSocket(long latency) {
    const SRTSOCKET s = srt_create_socket();
    if (s == SRT_INVALID_SOCK) return s;
    const int live = SRTT_LIVE;
    // Must stay the first option: setting the transmission type resets others, the latency and
    // linger among them, to that type's defaults. The type and the latency also have to be set
    // before the socket connects, so they cannot wait for Connected.
    srt_setsockflag(s, SRTO_TRANSTYPE, &live, sizeof live);
    // Closing waits a moment for what the library still holds, so the end of a stream is not cut off.
    const linger wait{1, 1};
    srt_setsockflag(s, SRTO_LINGER, &wait, sizeof wait);
    // 0 is a latency one can ask for, so -1 stands for an absent option and leaves the library's
    // default.
    if (latency >= 0) {
        const int ms = static_cast<int>(latency);
        srt_setsockflag(s, SRTO_LATENCY, &ms, sizeof ms);
    }
    return s;
}

// Connects a caller: 0, or -1 with the reason (said as the engineer needs it) in `why`.
int Call(const PortAddress& a, long latency, SRTSOCKET& conn, std::string& why) {
    conn = MakeSocket(latency);
    if (conn == SRT_INVALID_SOCK) {
        why = LastError();
        return -1;
    }
    if (srt_connect(conn, reinterpret_cast<const sockaddr*>(&a.address), static_cast<int>(a.addressLength)) !=
        SRT_ERROR)
        return 0;
    // The code, the reject reason and the text are all read before srt_close, which ends the
    // socket they belong to and may replace the last error.
    const int e = srt_getlasterror(nullptr);
    if (e == SRT_ECONNREJ)
        why = "the SRT connection to " + a.Text() + " was refused (" +
              srt_rejectreason_str(srt_getrejectreason(conn)) + ")";
    else if (e == SRT_ENOSERVER)
        why = "no SRT listener answered at " + a.Text();
    else
        why = "cannot connect to " + a.Text() + ": " + LastError();
    srt_close(conn);
    // After a failure the caller holds no socket and has nothing to close.
    conn = SRT_INVALID_SOCK;
    return -1;
}

void SrtPort::Reconnect() {
    {
        std::unique_lock<std::mutex> g(m_lock);
        // The pause comes before the attempt, so a peer that refuses at once is not called in a
        // tight loop. A stop cuts it short. The lock is released before Call, which can block
        // while it connects.
        m_cv.wait_for(g, kReconnectPause, [&] { return m_stop; });
        if (m_stop) return;
    }
    SRTSOCKET conn;
    std::string why;
    long latency = -1;
    std::string ignored;
    // OpenSrtPort has already accepted this value, so the result needs no test. The address is the
    // one resolved at opening; the host is not looked up again.
    IntegerOption(m_address, "latency", 0, 60000, -1, latency, ignored);
    // A failed attempt is not reported: m_conn stays invalid, and Run comes back here for the next
    // one.
    if (Call(m_address, latency, conn, why) == 0) Connected(conn);
}

}  // namespace

int OpenSrtPort(const std::string& spec, PortDirection direction, std::unique_ptr<StreamPort>& port,
                std::string& error) {
    PortAddress a;
    long latency = -1;
    if (ParsePortAddress(spec, "srt", {"mode", "latency"}, false, a, error) != 0 ||
        IntegerOption(a, "latency", 0, 60000, -1, latency, error) != 0)
        return -1;
    const std::string mode = a.Has("mode") ? a.options.at("mode") : "caller";
    if (mode != "caller" && mode != "listener")
        return BadPort(spec, "the option \"mode\" must be caller or listener", error);
    if (a.multicast) return BadPort(spec, "SRT does not run to a multicast group", error);
    // Has to come before the first socket is made; the checks above need no library.
    StartLibrary();

    SRTSOCKET listen = SRT_INVALID_SOCK, conn = SRT_INVALID_SOCK;
    if (mode == "listener") {
        listen = MakeSocket(latency);
        if (listen == SRT_INVALID_SOCK) return CannotOpen(spec, LastError(), error);
        if (srt_bind(listen, reinterpret_cast<const sockaddr*>(&a.address),
                     static_cast<int>(a.addressLength)) == SRT_ERROR ||
            srt_listen(listen, 1) == SRT_ERROR) {
            int sys = 0;
            // Fetches the library's code and the system's errno together, before another SRT call
            // can replace them. A port already taken can show up in either, so both are tested.
            const int e = srt_getlasterror(&sys);
            const std::string why = sys == EADDRINUSE || e == SRT_EDUPLISTEN || e == SRT_EBINDCONFLICT
                                        ? "UDP port " + std::to_string(a.port) + " is in use"
                                    : sys == EADDRNOTAVAIL ? a.host + " is not an address of this computer"
                                                           : LastError();
            srt_close(listen);
            return CannotOpen(spec, why, error);
        }
    } else {
        std::string why;
        // A caller connects before the port exists, so an absent or refusing peer makes the
        // opening fail with its reason. Only a connection lost later is retried.
        if (Call(a, latency, conn, why) != 0) return CannotOpen(spec, why, error);
    }
    // Exactly one of the two sockets is valid here. The port takes it over and closes it in its
    // destructor.
    port = std::make_unique<SrtPort>(std::move(a), direction, mode == "listener", listen, conn);
    return 0;
}

}  // namespace hwsim
