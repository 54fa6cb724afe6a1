#pragma once
// The network part of a port string, "SCHEME://HOST:PORT?NAME=VALUE&...", shared by the UDP, RTP and SRT
// ports: the host is resolved once, the options are checked against the names the port kind takes, and
// every fault is said in one form: `bad stream port "SPEC": ...`.

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hwsim {

struct PortAddress {
    std::string spec;  // the whole port string, for messages
    std::string scheme;
    std::string host;
    uint16_t port = 0;
    std::map<std::string, std::string> options;
    sockaddr_storage address{};
    socklen_t addressLength = 0;
    bool multicast = false;

    // The address as text, "239.1.1.1:5000" or "[ff3e::1]:5000".
    std::string Text() const;
    bool Has(const std::string& name) const { return options.count(name) != 0; }
};

// Splits and resolves `spec` (which starts with scheme "://"). `known` lists the option names this kind of
// port takes. For an input the host may be a multicast group, a local address or "0.0.0.0"/"[::]".
// 0, or -1 with the message in `error`.
int ParsePortAddress(const std::string& spec, const std::string& scheme,
                     const std::vector<std::string>& known, bool passive, PortAddress& out,
                     std::string& error);

// An option's whole-number value in [min, max], or `fallback` when the option is absent. 0, or -1 with
// the message in `error`.
int IntegerOption(const PortAddress& a, const std::string& name, long min, long max, long fallback,
                  long& value, std::string& error);

// The index of a network interface given by name ("eth0") or by one of its IPv4 addresses; 0 when the
// option is absent (the system's choice). 0, or -1 with the message in `error`.
int InterfaceOption(const PortAddress& a, unsigned& index, std::string& error);

// `bad stream port "SPEC": TEXT` and `cannot open stream port "SPEC": TEXT`; both return -1.
int BadPort(const std::string& spec, const std::string& text, std::string& error);
int CannotOpen(const std::string& spec, const std::string& text, std::string& error);

}  // namespace hwsim
