// Real-time pacing of the play output over UDP and RTP on loopback. A TS file plays from the play engine through
// the simulated board (real-time board clock, FIFO drained at the programmed rate into udp://127.0.0.1)
// while a separate receiving process timestamps every datagram (kernel receive time). From the arrivals:
// the long-term rate by a least-squares fit of arrival time against bytes received (its error against
// the programmed rate, in ppm), and the deviation of every arrival from that ideal schedule (p50, p99,
// max of |deviation|, and the worst lateness).
// Each rate is measured twice in the same run, over plain UDP and over RTP (udp:// and rtp://; the RTP
// header is not counted, so both fit the payload against the programmed rate), so their figures compare.
// Usage: play_udp_pacing [seconds per rate, default 10] [Mbit/s ...; default 10 38.785317 80]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "hwsim/PciBus.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"
#include "orbitrax/engine/CPlayEngine.h"
#include "orbitrax/engine/CCardLibrary.h"
#include "orbitrax/engine/CSimDriver.h"

using namespace orbitrax;

namespace {

struct Arrival {
    double t;        // seconds
    double bytes;    // received before this datagram
};

// The receiving process: datagrams for `seconds` after the first, then the fit.
int Receive(int fd, double seconds, double programmedBps, std::size_t header) {
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::vector<Arrival> arrivals;
    arrivals.reserve(static_cast<std::size_t>(programmedBps / 8 / 1316 * seconds * 1.1) + 16);
    uint8_t buf[65536];
    char control[256];
    double bytes = 0, first = -1;
    for (;;) {
        iovec iov{buf, sizeof buf};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(fd, &msg, 0);
        if (n <= 0) break;
        double t = -1;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec ts;
                std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
                t = ts.tv_sec + ts.tv_nsec * 1e-9;
            }
        if (t < 0) {
            timespec ts;
            clock_gettime(CLOCK_REALTIME, &ts);
            t = ts.tv_sec + ts.tv_nsec * 1e-9;
        }
        if (first < 0) first = t;
        if (t - first > seconds) break;
        arrivals.push_back({t - first, bytes});
        bytes += static_cast<double>(static_cast<std::size_t>(n) - header);
    }
    if (arrivals.size() < 100) {
        std::printf("  too few datagrams (%zu)\n", arrivals.size());
        return 1;
    }
    // Least squares t = a + b x.
    long double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const long double n = arrivals.size();
    for (const auto& a : arrivals) {
        sx += a.bytes;
        sy += a.t;
        sxx += static_cast<long double>(a.bytes) * a.bytes;
        sxy += static_cast<long double>(a.bytes) * a.t;
    }
    const long double b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const long double a0 = (sy - b * sx) / n;
    const double rateBps = static_cast<double>(8.0L / b);
    std::vector<double> dev;
    dev.reserve(arrivals.size());
    double late = 0;
    for (const auto& a : arrivals) {
        const double r = static_cast<double>(a.t - (a0 + b * a.bytes));
        late = std::max(late, r);
        dev.push_back(std::fabs(r));
    }
    if (std::getenv("PACING_DEBUG")) {
        for (std::size_t i = 0; i < arrivals.size(); ++i) {
            const double r = static_cast<double>(arrivals[i].t - (a0 + b * arrivals[i].bytes));
            if (std::fabs(r) > 500e-6) std::printf("    at %.4f s: %+.1f us\n", arrivals[i].t, r * 1e6);
        }
    }
    std::sort(dev.begin(), dev.end());
    auto pct = [&](double p) { return dev[std::min(dev.size() - 1, static_cast<std::size_t>(p * dev.size()))]; };
    std::printf("  datagrams %zu, fitted rate %.3f bit/s, error %+.2f ppm\n", arrivals.size(), rateBps,
                (rateBps / programmedBps - 1) * 1e6);
    std::printf("  |deviation| p50 %.1f us, p99 %.1f us, max %.1f us; worst lateness %.1f us\n", pct(0.5) * 1e6,
                pct(0.99) * 1e6, dev.back() * 1e6, late * 1e6);
    std::printf("  goals |error| < 2 ppm, p99 < 100 us, max < 2000 us: %s\n",
                std::fabs(rateBps / programmedBps - 1) * 1e6 < 2 && pct(0.99) < 100e-6 && dev.back() < 2e-3
                    ? "met"
                    : "not met");
    return 0;
}

std::string MakeFile() {
    const std::string path = "/tmp/play_udp_pacing_" + std::to_string(getpid()) + ".ts";
    test::Stream data;
    for (std::size_t i = 0; i < 20000; ++i) data.Add(test::MakePacket(0x100, false, uint8_t(i), 0, 0x00));
    test::WriteFile(path, data.Units());
    return path;
}

int RunOne(const std::string& kind, double mbps, double seconds, const std::string& file) {
    const std::size_t header = kind == "rtp" ? 12 : 0;
    // The exact rate as the board's clock model takes it: bit/s as a fraction.
    RateRatio ratio;
    if (RateToRatio(mbps, ratio) < 0) return 1;
    const uint64_t num = uint64_t{27'000'000} * ratio.num, den = ratio.den;
    const double bps = static_cast<double>(num) / static_cast<double>(den);

    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    int big = 16 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);

    std::printf("%s, %.6f Mbit/s for %.0f s:\n", kind.c_str(), mbps, seconds);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int rc = Receive(fd, seconds, bps, header);
        std::fflush(stdout);
        _exit(rc);
    }
    close(fd);

    auto clock = std::make_shared<hwsim::FixedClockModel>(num, den);
    hwsim::BusConfig config;
    config.time = hwsim::TimeMode::Real;
    config.clock = clock;
    auto bus = std::make_shared<hwsim::PciBus>(config);
    std::string error;
    if (bus->Main(0)->SetPlayPort(kind + "://127.0.0.1:" + std::to_string(port), error) != 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    {
        CCardLibrary card(std::make_shared<CSimDriver>(bus));
        if (card.OpenCard() != 0) return 1;
        card.SetStreamFormat(188, 188, false);  // packet sync: the port cuts seven packets per datagram
        CPlayEngine engine(card, PlayEngineSinks{});
        PlaySettings s;
        s.path = file;
        s.count = 20000;
        s.loop = true;
        s.playRate = s.timeBase = ratio;
        if (engine.Start(s) != 0) return 1;
        int status = 0;
        waitpid(child, &status, 0);
        engine.Stop();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::vector<double> rates;
    for (int i = 2; i < argc; ++i) rates.push_back(std::atof(argv[i]));
    if (rates.empty()) rates = {10.0, 38.785317, 80.0};
    const std::string file = MakeFile();
    int rc = 0;
    for (double r : rates)
        for (const char* kind : {"udp", "rtp"}) rc |= RunOne(kind, r, seconds, file);
    std::remove(file.c_str());
    return rc;
}
