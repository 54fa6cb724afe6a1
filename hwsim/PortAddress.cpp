/*
 * Turns a port string into a resolved socket address and a checked table of options, or into one
 * error message. ParsePortAddress splits off the query, takes host and port apart, checks each
 * option against the caller's list and resolves the host last, so a spelling mistake is reported
 * without a name lookup. IntegerOption and InterfaceOption then read single values from the parsed
 * result. Failures inside these functions go through BadPort, whose -1 is passed straight back to
 * the caller.
 */
#include "hwsim/PortAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace hwsim {

int BadPort(const std::string& spec, const std::string& text, std::string& error) {
    error = "bad stream port \"" + spec + "\": " + text;
    return -1;
}

int CannotOpen(const std::string& spec, const std::string& text, std::string& error) {
    error = "cannot open stream port \"" + spec + "\": " + text;
    return -1;
}

std::string PortAddress::Text() const {
    char text[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
        return "[" + std::string(text) + "]:" + std::to_string(port);
    }
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(port);
}

namespace {

std::string Joined(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

// "udp" and "rtp" travel over UDP; "srt" names its own port.
std::string Transport(const std::string& scheme) {
    return scheme == "srt" ? "SRT" : "UDP";
}

}  // namespace

int ParsePortAddress(const std::string& spec, const std::string& scheme,
                     const std::vector<std::string>& known, bool passive, PortAddress& out,
                     std::string& error) {
    out = PortAddress{};
    out.spec = spec;
    out.scheme = scheme;
    const std::string form = "expected " + scheme + "://HOST:PORT";
    std::string rest = spec.substr(scheme.size() + 3);
    const std::size_t query = rest.find('?');
    const std::string options = query == std::string::npos ? "" : rest.substr(query + 1);
    rest = rest.substr(0, query);

    // The last colon divides host and port, so the colons inside "[ff3e::1]:5000" stay with the
    // host.
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size())
        return BadPort(spec, form, error);
    std::string host = rest.substr(0, colon);
    const std::string service = rest.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    char* end = nullptr;
    const long number = std::strtol(service.c_str(), &end, 10);
    // strtol alone would accept leading blanks or a sign, hence the digit test on the first
    // character. A number too large for long comes back as the largest long and fails the range
    // test.
    if (*end != '\0' || number < 1 || number > 65535 || !std::isdigit(static_cast<unsigned char>(service[0])))
        return BadPort(spec, "the " + Transport(scheme) + " port must be 1 to 65535", error);
    out.host = host;
    out.port = static_cast<uint16_t>(number);

    std::size_t at = 0;
    // The <= lets an empty item through to the name check, so "host:5000?" or a trailing "&" is
    // refused as an unknown option. For the last item amp is the string's size, which puts at one
    // past it and ends the loop.
    while (query != std::string::npos && at <= options.size()) {
        std::size_t amp = options.find('&', at);
        if (amp == std::string::npos) amp = options.size();
        const std::string item = options.substr(at, amp - at);
        at = amp + 1;
        const std::size_t eq = item.find('=');
        const std::string name = item.substr(0, eq);
        bool listed = false;
        for (const auto& k : known) listed = listed || k == name;
        if (!listed)
            return BadPort(spec,
                           "unknown option \"" + name + "\"" +
                               (known.empty() ? " (this port takes none)" : " (takes " + Joined(known) + ")"),
                           error);
        if (eq == std::string::npos || eq + 1 == item.size())
            return BadPort(spec, "the option \"" + name + "\" needs a value (" + name + "=...)", error);
        // emplace leaves an existing entry alone and reports false, which is how a repeated name
        // shows up.
        if (!out.options.emplace(name, item.substr(eq + 1)).second)
            return BadPort(spec, "the option \"" + name + "\" is given twice", error);
    }

    addrinfo hints{};
    // The address family stays unspecified, so the host may resolve to IPv4 or IPv6.
    // AI_NUMERICSERV prevents a service name lookup, as the port is known to be a number.
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return BadPort(spec, "unknown host \"" + host + "\"", error);
    // Only the first result is used, and it must be copied before freeaddrinfo releases the list.
    std::memcpy(&out.address, found->ai_addr, found->ai_addrlen);
    out.addressLength = found->ai_addrlen;
    ::freeaddrinfo(found);
    // IN_MULTICAST expects host byte order while the socket address holds network order, hence
    // ntohl.
    if (out.address.ss_family == AF_INET)
        out.multicast = IN_MULTICAST(ntohl(reinterpret_cast<sockaddr_in&>(out.address).sin_addr.s_addr));
    else if (out.address.ss_family == AF_INET6)
        out.multicast = IN6_IS_ADDR_MULTICAST(&reinterpret_cast<sockaddr_in6&>(out.address).sin6_addr);
    return 0;
}

int IntegerOption(const PortAddress& a, const std::string& name, long min, long max, long fallback,
                  long& value, std::string& error) {
    auto it = a.options.find(name);
    if (it == a.options.end()) {
        value = fallback;
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtol(it->second.c_str(), &end, 10);
    // errno catches a value that does not fit in long, which strtol would otherwise return as its
    // nearest limit. On failure `value` holds what was parsed, not the fallback.
    if (errno != 0 || *end != '\0' || !std::isdigit(static_cast<unsigned char>(it->second[0])) ||
        value < min || value > max)
        return BadPort(
            a.spec,
            "the option \"" + name + "\" must be " + std::to_string(min) + " to " + std::to_string(max),
            error);
    return 0;
}

int InterfaceOption(const PortAddress& a, unsigned& index, std::string& error) {
    index = 0;
    auto it = a.options.find("iface");
    if (it == a.options.end()) return 0;
    const std::string& name = it->second;
    index = ::if_nametoindex(name.c_str());
    in_addr wanted{};
    // An address is tried only when no interface has that name. The first interface holding
    // exactly this IPv4 address supplies the index.
    if (index == 0 && ::inet_pton(AF_INET, name.c_str(), &wanted) == 1) {
        ifaddrs* list = nullptr;
        if (::getifaddrs(&list) == 0) {
            // An entry can have a null ifa_addr, so that is tested before the family is read.
            for (ifaddrs* i = list; i && index == 0; i = i->ifa_next)
                if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET &&
                    reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr == wanted.s_addr)
                    index = ::if_nametoindex(i->ifa_name);
            ::freeifaddrs(list);
        }
    }
    if (index == 0) return BadPort(a.spec, "unknown network interface \"" + name + "\"", error);
    return 0;
}

}  // namespace hwsim
