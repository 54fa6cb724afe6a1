#include "orbitrax/Remote/NetworkDriver/NetworkDriver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "orbitrax/Remote/NetworkDriver/MessageCutter.h"

namespace orbitrax {

using kestrel::DriverMsg;

NetworkDriver::NetworkDriver()
    : m_halt(platform::Event::Create({}, platform::Event::Reset::Manual, false)),
      m_sendAllowed(platform::Event::Create({}, platform::Event::Reset::Manual, true)) {
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

NetworkDriver::~NetworkDriver() {
    Close();
    if (m_wake >= 0) ::close(m_wake);
}

void NetworkDriver::SetRxTerm(int code) {
    m_rxTerm = code == 1 ? '\r' : '\n';
}

const char* NetworkDriver::TxTermText(int code) {
    switch (code) {
        case 0:
            return "\n";
        case 1:
            return "\r";
        case 3:
            return "\n\r";
        default:
            return "\r\n";
    }
}

void NetworkDriver::SetTxTerm(int code) {
    std::lock_guard<std::mutex> g(m_txLock);
    m_txTerm = TxTermText(code);
}

void NetworkDriver::SetSendAllowed(bool allowed) {
    if (allowed)
        m_sendAllowed->Set();
    else
        m_sendAllowed->ResetEvent();
}

void NetworkDriver::Line(bool error, const char* text) const {
    if (m_lines) {
        m_lines(error, text);
        return;
    }
    std::FILE* f = error ? stderr : stdout;
    std::fputs(text, f);
    std::fflush(f);
}

int NetworkDriver::Open() {
    Line(false, "Socket()\n");
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) return -1;
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(m_port));
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    Line(false, "Bind()\n");
    if ((!m_bindAddress.empty() && ::inet_pton(AF_INET, m_bindAddress.c_str(), &addr.sin_addr) != 1) ||
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        Line(true, "error at bind()\n");
        ::close(m_listen);
        m_listen = -1;
        return -1;
    }
    Line(false, "listen...\n");
    // One client is served at a time; the others wait in the backlog. A backlog of one made the kernel
    // drop the SYNs of a script that reconnects quickly, which then stalled for a second or more.
    if (::listen(m_listen, kBacklog) != 0) {
        Line(false, "error at listen()\n");
        ::close(m_listen);
        m_listen = -1;
        return -1;
    }
    socklen_t len = sizeof addr;
    if (::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        m_boundPort = ntohs(addr.sin_port);
    return 0;
}

void NetworkDriver::StartThreads() {
    m_receiver = std::thread([this] { ReceiveThread(); });
    m_sender = std::thread([this] { OutputThread(); });
}

void NetworkDriver::Wake() {
    if (m_wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
    }
}

void NetworkDriver::Halt() {
    m_halt->Set();
    Wake();
    // A send blocked on a client that does not read ends here.
    const int fd = m_client.load();
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void NetworkDriver::Close() {
    if (m_closed) return;
    m_closed = true;
    Halt();
    if (m_receiver.joinable()) m_receiver.join();
    if (m_sender.joinable()) m_sender.join();
    const int fd = m_client.exchange(-1);
    if (fd >= 0) ::close(fd);
    if (m_listen >= 0) ::close(m_listen);
    m_listen = -1;
    m_input.Clear();
    m_control.Clear();
    m_output.Clear();
}

// ---- Receive thread ----

void NetworkDriver::ReceiveThread() {
    for (;;) {
        Line(false, "Waiting for Connection from Client.\n");
        std::array<pollfd, 2> fds{pollfd{m_listen, POLLIN, 0}, pollfd{m_wake, POLLIN, 0}};
        int rc;
        do {
            rc = ::poll(fds.data(), fds.size(), -1);
        } while (rc < 0 && errno == EINTR && !Halted());
        if (Halted()) return;
        const int fd = rc > 0 ? ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC) : -1;
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            Line(false, "error at temp accept()\n");
            return;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const unsigned connection = ++m_connection;
        m_client = fd;
        if (m_notify) m_notify(true);
        const bool halted = !ServeClient(fd, connection);
        if (halted) return;  // Close() closes the socket
        Line(false, "Connection closed by Client\n");
        {
            std::lock_guard<std::mutex> g(m_sendLock);
            m_client = -1;
            ::close(fd);
        }
        if (m_notify) m_notify(false);
    }
}

// Receives until the client goes (true) or the driver halts (false).
bool NetworkDriver::ServeClient(int fd, unsigned connection) {
    MessageCutter cutter([this, connection](std::string& message) { Deliver(message, connection); });
    char piece[kReceivePiece];
    for (;;) {
        std::array<pollfd, 2> fds{pollfd{fd, POLLIN, 0}, pollfd{m_wake, POLLIN, 0}};
        const int rc = ::poll(fds.data(), fds.size(), -1);
        if (Halted()) return false;
        if (rc < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const ssize_t n = ::recv(fd, piece, sizeof piece, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        cutter.Feed(std::string_view(piece, static_cast<size_t>(n)), m_rxTerm.load());
        if (Halted()) return false;
    }
    // What the client left without its terminator is its own: it is dropped here, never joined to
    // the next client's bytes.
    cutter.Drop();
    ::shutdown(fd, SHUT_RDWR);
    return true;
}

void NetworkDriver::Deliver(std::string& message, unsigned connection) {
    // A message of white space alone (the LF after a CR terminator) is an empty program message: it
    // does not interrupt the response that the query before it is waiting to send.
    bool empty = true;
    for (const char c : message) empty = empty && static_cast<unsigned char>(c) <= 32;
    if (!empty) PostAction(m_mepe.event(Mepe::NEW_DATA));
    if (m_input.Full()) PostAction(m_mepe.event(Mepe::GETCH_BLOCKED));
    IpItem item;
    item.kind = IP_MESSAGE;
    item.connection = connection;
    item.data = std::move(message);
    message.clear();
    m_input.Put(std::move(item), m_halt.get());
}

void NetworkDriver::PostAction(int action) {
    const int kind = Mepe::tokenOf(action);
    if (kind == 0) return;
    m_suppressed = true;
    // The response that was interrupted has not gone out: it never will, not even a piece that the
    // output thread holds already.
    ++m_epoch;
    m_output.Clear();
    IpItem item;
    item.kind = kind;
    m_control.Put(std::move(item), m_halt.get());
}

// ---- Output thread ----

bool NetworkDriver::SendAll(const char* p, size_t n, const IpItem& item, int flags) {
    std::array<platform::Event*, 2> wait{m_sendAllowed.get(), m_halt.get()};
    if (platform::Event::WaitAny(wait, platform::Event::kInfinite) != 0) return false;
    std::lock_guard<std::mutex> g(m_sendLock);
    const int fd = m_client.load();
    if (fd < 0 || item.connection != m_connection.load() ||
        static_cast<unsigned>(item.flag) != m_epoch.load())
        return true;  // that client has gone, or the response was dropped: it goes nowhere
    while (n > 0) {
        const ssize_t sent = ::send(fd, p, n, MSG_NOSIGNAL | flags);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        p += sent;
        n -= static_cast<size_t>(sent);
    }
    return true;
}

void NetworkDriver::OutputThread() {
    std::array<platform::Event*, 2> wait{&m_output.NotEmpty(), m_halt.get()};
    for (;;) {
        if (platform::Event::WaitAny(wait, platform::Event::kInfinite) != 0) return;
        IpItem item;
        if (!m_output.TryTake(item)) continue;
        if (item.kind != IP_END_RESPONSE && !item.data.empty() && !m_suppressed &&
            !SendAll(item.data.data(), item.data.size(), item)) {
            if (Halted()) return;
            m_output.Clear();  // the rest of a failed response is lost
            continue;
        }
        switch (item.kind) {
            case IP_EVENT:
                m_control.Put(std::move(item), m_halt.get());
                break;
            case IP_END_RESPONSE: {
                // The rest of the response is held back by the kernel (MSG_MORE) until its terminator
                // joins it: one segment for the client to wait for, not two.
                if (!item.data.empty() && !m_suppressed &&
                    !SendAll(item.data.data(), item.data.size(), item, MSG_MORE)) {
                    if (Halted()) return;
                    m_output.Clear();
                    continue;
                }
                std::string term;
                {
                    std::lock_guard<std::mutex> g(m_txLock);
                    term = m_txTerm;
                }
                // The exchange learns that the response is out before its terminator goes: a client that
                // answers the terminator at once must not find the query still pending (a false -410).
                PostAction(m_mepe.event(Mepe::RMT_SENT));
                if (!m_suppressed && !SendAll(term.data(), term.size(), item)) {
                    if (Halted()) return;
                    m_output.Clear();
                    continue;
                }
                break;
            }
            default:
                break;
        }
    }
}

// ---- Parser side ----

void NetworkDriver::PutOutput(IpItem item, unsigned epoch) {
    if (m_output.Full()) PostAction(m_mepe.event(Mepe::RF_BLOCKED));
    item.connection = m_currentConnection;
    item.flag = static_cast<int>(epoch);
    m_output.Put(std::move(item), m_halt.get());
}

void NetworkDriver::write(const char* p, size_t n) {
    if (m_suppressed || n == 0) return;
    // What is held of a response that a query error has dropped since is not sent.
    if (m_response.empty() || m_responseEpoch != m_epoch.load()) {
        m_response.clear();
        m_responseEpoch = m_epoch.load();
    }
    m_response.append(p, n);
    if (m_response.size() >= kResponsePiece) {
        IpItem item;
        item.kind = IP_RESPONSE;
        item.data.swap(m_response);
        PutOutput(std::move(item), m_responseEpoch);
    }
}

void NetworkDriver::endResponse() {
    if (m_suppressed) {
        m_response.clear();
        return;
    }
    IpItem item;
    item.kind = IP_END_RESPONSE;
    const unsigned epoch = m_response.empty() ? m_epoch.load() : m_responseEpoch;
    item.data.swap(m_response);
    PutOutput(std::move(item), epoch);
}

// The start of a program message asks nothing of the output side: no item is spent on it.
void NetworkDriver::newMessage() {}

void NetworkDriver::reportValidQuery() {
    PostAction(m_mepe.event(Mepe::VALID_QUERY));
}

void NetworkDriver::reportEomParsed() {
    PostAction(m_mepe.event(Mepe::EOM_PARSED));
}

DriverMsg NetworkDriver::fetch() {
    std::array<platform::Event*, 3> wait{&m_control.NotEmpty(), &m_input.NotEmpty(), m_halt.get()};
    for (;;) {
        DriverMsg t;
        IpItem item;
        if (m_control.TryTake(item)) {
            t.kind = item.kind == IP_EVENT ? uint8_t{kestrel::TOK_INTERNAL} : static_cast<uint8_t>(item.kind);
            t.value = item.flag;
            return t;
        }
        if (m_messageOpen) {
            // The message's bytes are used up: its end.
            m_messageOpen = false;
            t.kind = kestrel::TOK_EOM;
            return t;
        }
        if (Halted()) {
            t.kind = kestrel::TOK_CLOSE;
            return t;
        }
        if (m_input.TryTake(item)) {
            if (item.kind == IP_HALT) {
                t.kind = kestrel::TOK_CLOSE;
                return t;
            }
            m_current = std::move(item.data);
            m_currentConnection = item.connection;
            m_messageOpen = true;
            setSpan(m_current.data(), m_current.size(), false);
            t.kind = kestrel::TOK_DATA;
            return t;
        }
        platform::Event::WaitAny(wait, platform::Event::kInfinite);
    }
}

}  // namespace orbitrax
