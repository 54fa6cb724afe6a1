#include "hwsim/UdpPort.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hwsim {

namespace {

int SetOption(int fd, int level, int name, int value) {
    return ::setsockopt(fd, level, name, &value, sizeof value);
}

// Output to a group: hops, interface and loopback, for either family.
int SetupSender(int fd, const PortAddress& a, std::string& error) {
    const bool v6 = a.address.ss_family == AF_INET6;
    // Negative means not given and leaves the system's default in place; 0 cannot serve for that,
    // being a valid value of both options.
    long ttl = -1, loop = -1;
    unsigned iface = 0;
    if (IntegerOption(a, "ttl", 0, 255, -1, ttl, error) != 0 ||
        IntegerOption(a, "loop", 0, 1, -1, loop, error) != 0 || InterfaceOption(a, iface, error) != 0)
        return -1;
    // ttl is missing from this list because it also applies to a single host, through the unicast
    // hop limit below.
    if (!a.multicast)
        for (const char* name : {"iface", "loop"})
            if (a.Has(name))
                return BadPort(a.spec, std::string("the option \"") + name + "\" is for a multicast group",
                               error);
    // Each later step runs only while rc is 0, so errno still belongs to the call that failed when
    // it is turned into a message.
    int rc = 0;
    if (ttl >= 0) {
        // The system keeps separate hop limits for group and single-host traffic, so the one
        // matching the destination must be set.
        if (a.multicast)
            rc = v6 ? SetOption(fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, static_cast<int>(ttl))
                    : SetOption(fd, IPPROTO_IP, IP_MULTICAST_TTL, static_cast<int>(ttl));
        else
            rc = v6 ? SetOption(fd, IPPROTO_IPV6, IPV6_UNICAST_HOPS, static_cast<int>(ttl))
                    : SetOption(fd, IPPROTO_IP, IP_TTL, static_cast<int>(ttl));
    }
    if (rc == 0 && loop >= 0)
        rc = v6 ? SetOption(fd, IPPROTO_IPV6, IPV6_MULTICAST_LOOP, static_cast<int>(loop))
                : SetOption(fd, IPPROTO_IP, IP_MULTICAST_LOOP, static_cast<int>(loop));
    if (rc == 0 && iface != 0) {
        // IPv6 takes the bare interface index, while IPv4 needs it wrapped in a structure whose
        // addresses stay zero.
        if (v6) {
            rc = SetOption(fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, static_cast<int>(iface));
        } else {
            ip_mreqn req{};
            req.imr_ifindex = static_cast<int>(iface);
            rc = ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &req, sizeof req);
        }
    }
    if (rc != 0) return CannotOpen(a.spec, std::strerror(errno), error);
    // Connecting a UDP socket sends nothing. It fixes the destination, so that send needs no
    // address, and lets the system report an unreachable port, which SendDatagram relies on.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.address), a.addressLength) != 0)
        return CannotOpen(a.spec, std::strerror(errno), error);
    return 0;
}

// Input: bind the port (the group's address, so that only the group is heard) and join the group.
int SetupReceiver(int fd, const PortAddress& a, std::string& error) {
    // Index 0 leaves the choice of interface to the system.
    unsigned iface = 0;
    if (InterfaceOption(a, iface, error) != 0) return -1;
    if (!a.multicast)
        for (const char* name : {"iface", "source"})
            if (a.Has(name))
                return BadPort(a.spec, std::string("the option \"") + name + "\" is for a multicast group",
                               error);
    sockaddr_storage source{};
    if (a.Has("source")) {
        addrinfo hints{};
        // The source is looked up in the group's own address family, since a join cannot mix IPv4
        // and IPv6.
        hints.ai_family = a.address.ss_family;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        const std::string& name = a.options.at("source");
        if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
            return BadPort(a.spec, "unknown source \"" + name + "\"", error);
        // The result list owns the address, so it is copied out before the list is freed.
        std::memcpy(&source, found->ai_addr, found->ai_addrlen);
        ::freeaddrinfo(found);
        const bool multicast =
            source.ss_family == AF_INET6
                ? IN6_IS_ADDR_MULTICAST(&reinterpret_cast<sockaddr_in6&>(source).sin6_addr)
                : IN_MULTICAST(ntohl(reinterpret_cast<sockaddr_in&>(source).sin_addr.s_addr));
        if (multicast) return BadPort(a.spec, "the source \"" + name + "\" is a group, not a sender", error);
    }
    // Several programs may listen to one group on one host; a unicast port stays the listener's own.
    if (a.multicast) SetOption(fd, SOL_SOCKET, SO_REUSEADDR, 1);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a.address), a.addressLength) != 0) {
        // Saved at once, because building the message strings could change errno.
        const int e = errno;
        if (e == EADDRINUSE)
            return CannotOpen(a.spec, "UDP port " + std::to_string(a.port) + " is in use", error);
        if (e == EADDRNOTAVAIL)
            return CannotOpen(a.spec, a.host + " is not an address of this computer", error);
        return CannotOpen(a.spec, std::strerror(e), error);
    }
    // Room for bursts while the board is between polls (past the system's limit where that is allowed).
    const int size = 8 << 20;
    // The forced variant needs a privilege; without it the plain option is used, which the system
    // caps at its limit. The port opens even if neither takes effect.
    if (SetOption(fd, SOL_SOCKET, SO_RCVBUFFORCE, size) != 0) SetOption(fd, SOL_SOCKET, SO_RCVBUF, size);
    if (!a.multicast) return 0;

    // The MCAST_ joins use the same structures for IPv4 and IPv6, so only the option level
    // differs.
    const int level = a.address.ss_family == AF_INET6 ? IPPROTO_IPV6 : IPPROTO_IP;
    int rc;
    // With a source given, the system passes on only that sender's datagrams to the group;
    // otherwise those of any sender.
    if (a.Has("source")) {
        group_source_req req{};
        req.gsr_interface = iface;
        std::memcpy(&req.gsr_group, &a.address, a.addressLength);
        req.gsr_source = source;
        rc = ::setsockopt(fd, level, MCAST_JOIN_SOURCE_GROUP, &req, sizeof req);
    } else {
        group_req req{};
        req.gr_interface = iface;
        std::memcpy(&req.gr_group, &a.address, a.addressLength);
        rc = ::setsockopt(fd, level, MCAST_JOIN_GROUP, &req, sizeof req);
    }
    if (rc != 0) {
        const int e = errno;
        std::string what = "cannot join the multicast group " + a.host;
        if (a.Has("source")) what += " from source " + a.options.at("source");
        if (a.Has("iface")) what += " on " + a.options.at("iface");
        return CannotOpen(a.spec, what + ": " + std::strerror(e), error);
    }
    return 0;
}

}  // namespace

const std::vector<std::string>& UdpPort::Options(PortDirection direction) {
    // Static, so the returned reference stays valid for the life of the program.
    static const std::vector<std::string> play{"ttl", "iface", "loop"}, record{"iface", "source"};
    return direction == PortDirection::Output ? play : record;
}

// On success the caller owns fd; on failure fd is -1 and nothing is left open.
int UdpPort::OpenSocket(const PortAddress& a, PortDirection direction, int& fd, std::string& error) {
    fd = ::socket(a.address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return CannotOpen(a.spec, std::strerror(errno), error);
    const int rc =
        direction == PortDirection::Output ? SetupSender(fd, a, error) : SetupReceiver(fd, a, error);
    if (rc != 0) {
        ::close(fd);
        fd = -1;
    }
    return rc;
}

int UdpPort::Open(const std::string& spec, PortDirection direction, std::unique_ptr<StreamPort>& port,
                  std::string& error) {
    PortAddress a;
    int fd = -1;
    if (ParsePortAddress(spec, "udp", Options(direction), direction == PortDirection::Input, a, error) != 0 ||
        OpenSocket(a, direction, fd, error) != 0)
        return -1;
    port.reset(new UdpPort(fd, std::move(a), direction));
    return 0;
}

UdpPort::~UdpPort() {
    Flush();
    StopPacing();
    ::close(m_fd);
}

StreamPort::Statistics UdpPort::GetStatistics() const {
    std::lock_guard<std::mutex> g(m_statsLock);
    Statistics s = m_stats;
    s.dropped += PacerDropped();
    return s;
}

void UdpPort::SendDatagram(const uint8_t* data, std::size_t size) {
    ssize_t n = ::send(m_fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    // A connected socket reports an earlier datagram's "port unreachable" on the next send, which it then
    // does not make: nobody listens there (yet), which is no concern of a sender.
    if (n < 0 && errno == ECONNREFUSED) n = ::send(m_fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    std::lock_guard<std::mutex> g(m_statsLock);
    if (n >= 0) {
        ++m_stats.datagrams;
        m_broken = false;
        return;
    }
    const int e = errno;
    ++m_stats.dropped;
    if (e == EAGAIN || e == ENOBUFS || e == ECONNREFUSED || m_broken) return;  // the queue is full: dropped
    m_broken = true;
    ++m_stats.failures;
    ReportFailure(m_address.spec, std::strerror(e));
}

std::size_t UdpPort::Receive() {
    const ssize_t n = ::recv(m_fd, m_datagram.data(), m_datagram.size(), MSG_DONTWAIT);
    if (n <= 0) return 0;
    std::lock_guard<std::mutex> g(m_statsLock);
    ++m_stats.datagrams;
    return static_cast<std::size_t>(n);
}

// Takes in at most one datagram per call; true means that another may be waiting.
bool UdpPort::Poll() {
    const std::size_t n = Receive();
    if (n == 0) return false;
    Deliver(m_datagram.data(), n);
    return true;
}

}  // namespace hwsim
