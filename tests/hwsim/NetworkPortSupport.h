#pragma once
// What the network port tests share: a network namespace of the test's own (loopback up, multicast routed
// over it), a record side that reads what a port brought in through the card library as the record engine
// will, and ffmpeg as a sender and stream maker nobody here wrote.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hwsim/PciBus.h"
#include "orbitrax/engine/CCardLibrary.h"
#include "orbitrax/engine/CSimDriver.h"

extern char** environ;

namespace porttest {

// Moves the calling thread, and every thread and process it starts from then on, into a network namespace
// of its own: only `lo`, up, with multicast on and 224.0.0.0/4 routed over it. "" when done, else why not.
inline std::string EnterPrivateNetwork() {
    static const std::string result = []() -> std::string {
        if (::unshare(CLONE_NEWNET) != 0) {
            // Not root: a user namespace first (the process is still single-threaded here).
            const uid_t uid = ::getuid();
            const gid_t gid = ::getgid();
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
                return std::string("no network namespace can be made here: ") + std::strerror(errno);
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq ifr{};
        std::strcpy(ifr.ifr_name, "lo");
        ifr.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING | IFF_MULTICAST;
        if (::ioctl(fd, SIOCSIFFLAGS, &ifr) != 0) {
            ::close(fd);
            return std::string("cannot bring lo up in the namespace: ") + std::strerror(errno);
        }
        rtentry route{};
        auto& dst = reinterpret_cast<sockaddr_in&>(route.rt_dst);
        auto& mask = reinterpret_cast<sockaddr_in&>(route.rt_genmask);
        dst.sin_family = mask.sin_family = AF_INET;
        dst.sin_addr.s_addr = htonl(0xE0000000u);
        mask.sin_addr.s_addr = htonl(0xF0000000u);
        char dev[] = "lo";
        route.rt_dev = dev;
        route.rt_flags = RTF_UP;
        const int rc = ::ioctl(fd, SIOCADDRT, &route);
        ::close(fd);
        if (rc != 0) return std::string("cannot route multicast over lo: ") + std::strerror(errno);
        return "";
    }();
    return result;
}

#define ENTER_PRIVATE_NETWORK()                                  \
    do {                                                         \
        const std::string why = porttest::EnterPrivateNetwork(); \
        if (!why.empty()) GTEST_SKIP() << why;                   \
    } while (0)

// The board's record side on a real-time board clock: the port given to the board's record input, the
// record pump started through the card library, and a reader taking bytes from it as the record engine will.
struct RecordRig {
    std::shared_ptr<hwsim::PciBus> bus;
    std::unique_ptr<orbitrax::CCardLibrary> card;

    RecordRig() {
        hwsim::BusConfig config;
        config.time = hwsim::TimeMode::Real;
        config.clock = std::make_shared<hwsim::FixedClockModel>(27'000'000, 1);
        bus = std::make_shared<hwsim::PciBus>(config);
        orbitrax::CardTimings timings;
        timings.readTimeoutMs = 100;
        card = std::make_unique<orbitrax::CCardLibrary>(std::make_shared<orbitrax::CSimDriver>(bus), timings);
        EXPECT_EQ(card->OpenCard(), 0);
    }
    ~RecordRig() {
        card->StopPump(orbitrax::PumpDirection::Record);
        card.reset();
    }
    hwsim::MainBoard& Board() { return *bus->Main(0); }

    // Opens `spec` as the record port: 0, or -1 with the reason in `error`.
    int UsePort(const std::string& spec, std::string& error) { return Board().SetRecordPort(spec, error); }

    // Returns once the record FIFO runs: the pump thread arms it after StartPump has returned, and what
    // arrives before that is no part of the record (the board drops it when the FIFO starts).
    void Start() {
        ASSERT_EQ(card->StartPump(orbitrax::PumpDirection::Record), 0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Board().GetStats().fifoControl != 5 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(Board().GetStats().fifoControl, 5u) << "the record FIFO never ran";
    }

    // Reads until `count` bytes came through the card library or `seconds` have passed.
    std::vector<uint8_t> Read(std::size_t count, double seconds) {
        std::vector<uint8_t> got(count);
        std::atomic<std::size_t> at{0};
        auto reader = std::async(std::launch::async, [&] {
            while (at < count) {
                const long n = card->ReadBytes(got.data() + at, std::min<std::size_t>(4096, count - at));
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
            }
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (at < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        card->StopPump(orbitrax::PumpDirection::Record);  // ends a read that still waits
        reader.get();
        got.resize(at);
        return got;
    }
};

// TS-like bytes that show any loss, repetition or reordering: packet i carries i in every byte after 0x47.
inline std::vector<uint8_t> Packets(std::size_t count, uint8_t seed = 0) {
    std::vector<uint8_t> v(count * 188);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = i % 188 == 0 ? 0x47 : static_cast<uint8_t>(i / 188 * 31 + i % 188 + seed);
    return v;
}

// Writes through a port in 64 KiB pieces, a little at a time, as the board would.
inline void Play(hwsim::StreamPort& port, const std::vector<uint8_t>& data) {
    port.SetPacketSize(188);
    for (std::size_t at = 0; at < data.size(); at += 65536) {
        port.Write(data.data() + at, std::min<std::size_t>(65536, data.size() - at));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    port.Flush();
}

// What a stream port took in arrived whole and unchanged in the board's record FIFO: every byte of `sent`
// reached it, and what the card library reads from it (all but the last blocks, which the record pump
// leaves until more comes) is `sent` from its start.
inline void ExpectRecorded(RecordRig& rig, const std::vector<uint8_t>& sent) {
    ASSERT_GT(sent.size(), 8192u);
    ASSERT_LT(sent.size(), hwsim::MainBoard::kFifoSize);  // it all fits in before the reading starts
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rig.Board().GetStats().recordedBytes < sent.size() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(rig.Board().GetStats().recordedBytes, sent.size());
    const auto got = rig.Read(sent.size() - 8192, 10);
    ASSERT_EQ(got.size(), sent.size() - 8192);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), sent.begin())) << "the recorded bytes differ";
}

inline bool HaveFfmpeg() {
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

// Runs a program to its end (stdout and stderr to `log` when given); its exit status.
inline int Run(const std::vector<std::string>& args, const std::string& log = "/dev/null") {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program in the background; `Wait` collects it.
struct Background {
    std::future<int> done;
    explicit Background(std::vector<std::string> args, std::string log = "/dev/null")
        : done(std::async(std::launch::async, [args = std::move(args), log] { return Run(args, log); })) {}
    int Wait() { return done.get(); }
};

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string ReadText(const std::string& path) {
    auto bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A short TS made by ffmpeg: video and audio, muxed at a fixed rate so its packets are evenly spread.
inline std::string MakeClip(const std::string& name, double seconds = 2) {
    const std::string path = ::testing::TempDir() + name;
    EXPECT_EQ(Run({"ffmpeg",   "-loglevel",
                   "error",    "-y",
                   "-f",       "lavfi",
                   "-i",       "testsrc=size=320x240:rate=25",
                   "-f",       "lavfi",
                   "-i",       "sine=frequency=1000:sample_rate=48000",
                   "-t",       std::to_string(seconds),
                   "-c:v",     "mpeg2video",
                   "-b:v",     "2M",
                   "-c:a",     "mp2",
                   "-f",       "mpegts",
                   "-muxrate", "4000000",
                   path}),
              0);
    return path;
}

}  // namespace porttest
