// The receiving end of the pacing benchmarks: binds a UDP port on 127.0.0.1, timestamps every datagram
// with the kernel's receive time, and fits the arrivals of a window against the bytes received before
// each (least squares, time against bytes). Prints the fitted rate's error against the expected rate in
// ppm and the deviation of each arrival from the fitted schedule (p50, p99, max of its magnitude).
//
// Usage: play_pacing_receiver EXPECTED_BIT_PER_S [WARM-UP S] [WINDOW S] [HEADER BYTES]
//   The first line out is "port N" as soon as the socket is bound (the sender is started after it), then
//   "window" when the measured window starts and "end" when it has ended.
//   The window starts WARM-UP seconds after the first datagram (start-up transients of the senders are
//   not part of the figures) and lasts WINDOW seconds. The result is one line of key=value pairs:
//   datagrams, bytes, sizes (the distinct datagram sizes, up to three), ppm, p50_us, p99_us, max_us,
//   late_us (the latest arrival), early_us (the earliest), gaps (silences over 10 ms); "error=..." when
//   nothing usable came.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <vector>

namespace {

struct Arrival {
    double t;      // seconds from the window's start
    double bytes;  // payload bytes received in the window before this datagram
};

double ReceiveTime(msghdr& msg) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec ts;
            std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
            return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
        }
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s EXPECTED_BIT_PER_S [WARM-UP S] [WINDOW S] [HEADER BYTES]\n", argv[0]);
        return 2;
    }
    const double expected = std::atof(argv[1]);
    const double warmup = argc > 2 ? std::atof(argv[2]) : 1.0;
    const double window = argc > 3 ? std::atof(argv[3]) : 10.0;
    const std::size_t header = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 0;

    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const int big = 32 << 20;
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &big, sizeof big) != 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::printf("error=bind\n");
        return 1;
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    std::printf("port %d\n", ntohs(addr.sin_port));
    std::fflush(stdout);

    timeval tv{30, 0};  // the first datagram may take a while (a sender reading its file first)
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::vector<Arrival> arrivals;
    arrivals.reserve(static_cast<std::size_t>(expected / 8 / 1316 * window * 1.2) + 64);
    std::set<std::size_t> sizes;
    static uint8_t buf[65536];
    char control[256];
    double first = -1, start = -1, bytes = 0, last = 0;
    int gaps = 0;
    for (;;) {
        iovec iov{buf, sizeof buf};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(fd, &msg, 0);
        if (n <= 0) break;
        const double t = ReceiveTime(msg);
        if (first < 0) {
            first = t;
            tv = timeval{2, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        }
        if (t - first < warmup) continue;
        if (start < 0) {
            start = t;
            std::printf("window\n");
            std::fflush(stdout);
        }
        if (t - start > window) {
            std::printf("end\n");
            std::fflush(stdout);
            break;
        }
        if (!arrivals.empty() && t - start - last > 0.010) ++gaps;
        last = t - start;
        arrivals.push_back({t - start, bytes});
        const std::size_t payload =
            static_cast<std::size_t>(n) > header ? static_cast<std::size_t>(n) - header : 0;
        bytes += static_cast<double>(payload);
        if (sizes.size() < 3) sizes.insert(static_cast<std::size_t>(n));
    }
    if (arrivals.size() < 100) {
        std::printf("error=too-few-datagrams(%zu)\n", arrivals.size());
        return 1;
    }
    // Least squares t = a + b x, on values centred first so that the sums keep their precision.
    const double n = static_cast<double>(arrivals.size());
    double mx = 0, my = 0;
    for (const auto& a : arrivals) {
        mx += a.bytes;
        my += a.t;
    }
    mx /= n;
    my /= n;
    long double sxx = 0, sxy = 0;
    for (const auto& a : arrivals) {
        sxx += static_cast<long double>(a.bytes - mx) * (a.bytes - mx);
        sxy += static_cast<long double>(a.bytes - mx) * (a.t - my);
    }
    const double b = static_cast<double>(sxy / sxx);  // seconds per byte
    const double rate = 8.0 / b;
    std::vector<double> dev;
    dev.reserve(arrivals.size());
    double late = 0, early = 0;
    for (const auto& a : arrivals) {
        const double r = a.t - (my + b * (a.bytes - mx));
        late = std::max(late, r);
        early = std::min(early, r);
        dev.push_back(std::fabs(r));
    }
    std::sort(dev.begin(), dev.end());
    auto pct = [&](double p) {
        return dev[std::min(dev.size() - 1, static_cast<std::size_t>(p * dev.size()))];
    };
    std::printf("datagrams=%zu bytes=%.0f sizes=", arrivals.size(), bytes);
    for (auto it = sizes.begin(); it != sizes.end(); ++it)
        std::printf("%s%zu", it == sizes.begin() ? "" : ",", *it);
    std::printf(" ppm=%+.3f p50_us=%.1f p99_us=%.1f max_us=%.1f late_us=%.1f early_us=%.1f gaps=%d\n",
                (rate / expected - 1) * 1e6, pct(0.5) * 1e6, pct(0.99) * 1e6, dev.back() * 1e6, late * 1e6,
                -early * 1e6, gaps);
    return 0;
}
