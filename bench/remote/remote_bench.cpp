// Query round trips over loopback TCP, one at a time, as a test system's script drives the instrument:
// *IDN?, :SYSTem:ERRor? and a rate set with its query, each measured as p50/p99 latency and queries per
// second. Beside them, the floor of this machine in the same run: a bare TCP echo of one line with the
// same socket options (TCP_NODELAY both ends, one client), which no SCPI server can beat.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "orbitrax/Remote/commands/CRemoteControl.h"
#include "orbitrax/app/CInstrument.h"
#include "tests/support/ScpiClient.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double p50us, p99us, qps;
};

Figures Measure(testsupport::ScpiClient& c, const std::string& message, int rounds)
{
    std::vector<double> us;
    us.reserve(rounds);
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        c.Send(message);
        if (!c.ReadLine(5000)) {
            std::fprintf(stderr, "no answer to %s", message.c_str());
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(us.begin(), us.end());
    if (us.empty())
        return {0, 0, 0};
    return {us[us.size() / 2], us[us.size() * 99 / 100], static_cast<double>(us.size()) / total};
}

// One client at a time; each line comes back as it is.
class EchoServer {
public:
    EchoServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_listen, 1);
        m_thread = std::thread([this] { Serve(); });
    }
    ~EchoServer()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    void Serve()
    {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            return;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char buf[4096];
        std::string line;
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] == '\n') {
                    line += "\r\n";
                    ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
                    line.clear();
                } else {
                    line.push_back(buf[i]);
                }
            }
        }
        ::close(fd);
    }
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

void Print(const char* name, const Figures& f, const Figures& floor)
{
    std::printf("%-28s p50 %7.1f us  p99 %7.1f us  %8.0f q/s   p50 x%.2f of the floor, q/s %.0f%% of it\n", name,
                f.p50us, f.p99us, f.qps, f.p50us / floor.p50us, 100.0 * f.qps / floor.qps);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    Figures floor;
    {
        EchoServer echo;
        testsupport::ScpiClient c(echo.Port());
        Measure(c, "*IDN?\n", rounds / 10); // warm-up
        floor = Measure(c, "*IDN?\n", rounds);
    }
    CInstrument inst;
    inst.SetRemoteSocket({0, 2, 0}); // any free port
    orbitrax::RemoteControlOptions o;
    o.bindAddress = "127.0.0.1";
    o.lines = [](bool, const char*) {};
    orbitrax::CRemoteControl remote(inst, nullptr, o);
    if (remote.Start() != 0) {
        std::fprintf(stderr, "remote server did not start\n");
        return 1;
    }
    testsupport::ScpiClient c(remote.Port());
    Measure(c, "*IDN?\n", rounds / 10);
    std::printf("remote round trips over loopback TCP, %d each, one at a time\n", rounds);
    std::printf("%-28s p50 %7.1f us  p99 %7.1f us  %8.0f q/s   (bare TCP echo, same options)\n", "floor", floor.p50us,
                floor.p99us, floor.qps);
    Print("*IDN?", Measure(c, "*IDN?\n", rounds), floor);
    Print(":SYST:ERR?", Measure(c, ":SYST:ERR?\n", rounds), floor);
    Print(":PLAY:CLOC:RATE 4.0;RATE?", Measure(c, ":PLAY:CLOC:RATE 4.0;RATE?\n", rounds), floor);
    std::printf("goal: p50 below 60 us and at least 15000 q/s (an open-source SCPI example server: 11.7-12.8 k q/s, "
                "p50 70-80 us)\n");
    return 0;
}
