#pragma once
// The TCP transport of the remote control: a server that serves one client at a time, cuts the byte
// stream into program messages at the receive terminator (or after 1024 bytes) for the command
// processor, and sends its responses back, each followed by the transmit terminator (IEEE 488.2
// message exchange over a socket, with Mepe judging the exchange).
//
// Threads: the receive thread (accept, receive, cut), the output thread (send), and the caller of the
// parser side (read tokens, write responses), which is the remote main thread. Three Ipqueues join them:
// input (messages), control (query errors, driver events) and output (responses).
//
// Two things the transport guarantees beyond cutting: a partial message that a client leaves behind
// when it disconnects is dropped (it never becomes the start of the next client's message), and the
// responses of a client that has gone are never sent to the next one.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "orbitrax/KestrelSrc/driver.h"
#include "orbitrax/Remote/NetworkDriver/Ipqueue.h"
#include "orbitrax/Remote/NetworkDriver/Mepe.h"
#include "platform/Event.h"

namespace orbitrax {

class NetworkDriver : public kestrel::Driver {
public:
    static constexpr size_t kReceivePiece = 128;
    static constexpr int kBacklog = 16;
    // A response is handed to the output thread whole, with its terminator, in one send; one longer
    // than this goes in pieces of this size as it is written.
    static constexpr size_t kResponsePiece = 4096;

    // Where the progress and failure lines go (error: standard error); default: standard output/error.
    using LineSink = std::function<void(bool error, const char* line)>;

    NetworkDriver();
    ~NetworkDriver() override;
    NetworkDriver(const NetworkDriver&) = delete;
    NetworkDriver& operator=(const NetworkDriver&) = delete;

    // Before Open(). Port 0 takes any free port (tests); the address is an IPv4 address, empty or
    // "0.0.0.0" for all local addresses.
    void SetPort(int port) { m_port = port; }
    void SetBindAddress(std::string address) { m_bindAddress = std::move(address); }
    void SetLineSink(LineSink sink) { m_lines = std::move(sink); }
    // Called on the receive thread when a client is accepted (true) or has gone (false).
    void SetConnectionNotify(std::function<void(bool)> notify) { m_notify = std::move(notify); }

    // Terminators, applied at once (any thread): RX 0 LF, 1 CR; TX 0 LF, 1 CR, 2 CR LF, 3 LF CR.
    void SetRxTerm(int code);
    void SetTxTerm(int code);
    static const char* TxTermText(int code);

    // Creates, binds and listens. 0, or -1 after the failure line.
    int Open();
    // The port listened on (the one chosen for port 0).
    int BoundPort() const { return m_boundPort; }
    // Starts the receive and output threads.
    void StartThreads();
    // Sets the halt event: the parser side reads a closing token, the threads leave.
    void Halt();
    // Halts, joins the threads, closes both sockets, empties the queues. Idempotent.
    void Close();
    platform::Event& HaltEvent() { return *m_halt; }
    bool Halted() const { return m_halt->IsSignalled(); }
    bool ClientConnected() const { return m_client.load() >= 0; }

    Mepe& Engine() { return m_mepe; }
    // Tests: hold (false) or let go (true) the output thread before it sends, to reach the moment
    // between a parsed query and its sent response.
    void SetSendAllowed(bool allowed);

    // ---- Driver (the parser side) ----
    void write(const char* p, size_t n) override;
    void endResponse() override;
    void newMessage() override;
    void reportValidQuery() override;
    void reportEomParsed() override;
    void enableOutput() override { m_suppressed = false; }

protected:
    kestrel::DriverMsg fetch() override;

private:
    void ReceiveThread();
    void OutputThread();
    bool ServeClient(int fd, unsigned connection);
    void Deliver(std::string& message, unsigned connection);
    // A non-zero Mepe action: output suppressed, the pending response dropped, a control item queued.
    void PostAction(int action);
    void Line(bool error, const char* text) const;
    void PutOutput(IpItem item, unsigned epoch);
    bool SendAll(const char* p, size_t n, const IpItem& item, int flags = 0);
    void Wake();

    Ipqueue m_input;
    Ipqueue m_control;
    Ipqueue m_output;
    Mepe m_mepe;
    std::shared_ptr<platform::Event> m_halt;
    std::shared_ptr<platform::Event> m_sendAllowed;

    int m_port = 10240;
    std::string m_bindAddress;
    int m_boundPort = 0;
    std::atomic<char> m_rxTerm{'\n'};
    mutable std::mutex m_txLock;
    std::string m_txTerm = "\r\n";
    std::atomic<bool> m_suppressed{false};
    std::atomic<unsigned> m_epoch{0};  // raised by each query error: older output is dropped

    int m_listen = -1;
    int m_wake = -1;  // eventfd that wakes the receive thread's poll
    std::atomic<int> m_client{-1};
    std::atomic<unsigned> m_connection{0};  // counts accepted clients
    std::mutex m_sendLock;

    // The response being written by the parser side, not yet handed over, and the query-error epoch
    // of its first byte (a query error since then drops it).
    std::string m_response;
    unsigned m_responseEpoch = 0;

    // The message being delivered to the parser.
    std::string m_current;
    unsigned m_currentConnection = 0;
    bool m_messageOpen = false;

    LineSink m_lines;
    std::function<void(bool)> m_notify;
    std::thread m_receiver;
    std::thread m_sender;
    bool m_closed = false;
};

}  // namespace orbitrax
