// Speed and memory of the stream analysis.
//  (a) the discovery and classification passes in-process over 60,001 packets of a multi-programme
//      stream with SI, against a baseline loop that only reads each packet's PID;
//  (b) the whole analyze command on a 75 MB and a 750 MB file, wall time and peak memory of the
//      child process, beside ffprobe -show_programs on the same file;
//  (c) --full (every packet) on the 750 MB file beside ffprobe -show_packets: goal >= 1 GB/s and faster.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "orbitrax/analysis/AnalyzeCommand.h"
#include "orbitrax/analysis/CTableAnalysis.h"
#include "tests/support/StreamBuilder.h"
#include "ts/PacketView.h"

using namespace orbitrax::analysis;
using Clock = std::chrono::steady_clock;

namespace {

using test::Packet;

// PCRs consistent with 20 Mbit/s.
uint64_t PcrAt(size_t packet) { return uint64_t(double(packet) * 188 * 8 / 20e6 * 27e6); }

// Eight programmes of video, two audios and a subtitle stream, with PAT, PMTs, NIT, SDT, EIT, TDT
// and null packets, at 20 Mbit/s.
std::vector<Packet> MakeBlock(size_t count) {
    test::Stream g;
    std::vector<uint8_t> pat;
    pat.insert(pat.end(), {0, 0, 0xE0, 0x10});
    for (int p = 1; p <= 8; ++p) pat.insert(pat.end(), {0, uint8_t(p), 0xE1, uint8_t(p * 16)});
    const auto patSection = test::Section(0x00, 1, 0, pat);
    std::vector<std::vector<uint8_t>> pmts;
    for (int p = 1; p <= 8; ++p) {
        const uint16_t v = uint16_t(0x200 + p * 16);
        std::vector<uint8_t> b = {uint8_t(0xE0 | v >> 8), uint8_t(v), 0xF0, 0};
        const uint8_t types[4] = {0x1B, 0x0F, 0x03, 0x06};
        for (int k = 0; k < 4; ++k) b.insert(b.end(), {types[k], uint8_t(0xE0 | (v + k) >> 8), uint8_t(v + k), 0xF0, 0});
        pmts.push_back(test::Section(0x02, uint16_t(p), 0, b));
    }
    const auto sdt = test::Section(0x42, 1, 0, std::vector<uint8_t>(150, 0x20));
    const auto eit = test::Section(0x4E, 1, 0, std::vector<uint8_t>(400, 0x30));
    const auto nit = test::Section(0x40, 1, 0, std::vector<uint8_t>(60, 0x40));
    const std::vector<uint8_t> tdt = {0x70, 0x70, 0x05, 0xE8, 0x00, 0x12, 0x00, 0x00};
    for (size_t round = 0; g.packets.size() < count; ++round) {
        if (round % 10 == 0) {
            g.AddSection(0, patSection);
            for (int p = 0; p < 8; ++p) g.AddSection(uint16_t(0x100 + (p + 1) * 16), pmts[size_t(p)]);
            g.AddSection(0x10, nit);
            g.AddSection(0x11, sdt);
            g.AddSection(0x12, eit);
            g.AddSection(0x14, tdt);
        }
        for (int p = 1; p <= 8; ++p) {
            const uint16_t v = uint16_t(0x200 + p * 16);
            for (int k = 0; k < 10; ++k) {
                if (k == 0) g.AddPcr(v, PcrAt(g.packets.size()), true);
                else g.AddPes(v, false);
            }
            g.AddPes(uint16_t(v + 1), false);
            g.AddPes(uint16_t(v + 2), false);
            if (round % 4 == 0) g.AddPes(uint16_t(v + 3), false);
        }
        for (int k = 0; k < 6; ++k) g.AddPes(0x1FFF, false);  // null packets, counted as the other PIDs are
    }
    g.packets.resize(count);
    return g.packets;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

template <typename F>
double Best(int repeats, F&& f) {
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, Seconds(t0, Clock::now()));
    }
    return best;
}

void PassesInProcess() {
    const size_t n = CTableAnalysis::kPassPackets;
    const std::vector<Packet> packets = MakeBlock(n);
    const double mb = double(n) * 188 / 1e6;
    volatile uint64_t sink = 0;
    const double base = Best(20, [&] {
        uint64_t h = 0;
        for (const Packet& p : packets) h += uint64_t(ts::PacketView(p).Pid()) ^ p[3];
        sink = sink + h;
    });
    CTableAnalysis t;
    double discovery = 1e9, classification = 1e9;
    size_t entries = 0;
    for (int r = 0; r < 20; ++r) {
        t.BeginAnalysis(ts::StreamType::Dvb);
        auto t0 = Clock::now();
        for (size_t i = 0; i < n; ++i) t.DiscoverPacket(packets[i], int64_t(i));
        auto t1 = Clock::now();
        t.DropPendingSections();
        for (size_t i = 0; i < n; ++i) t.ClassifyPacket(packets[i], int64_t(i));
        auto t2 = Clock::now();
        discovery = std::min(discovery, Seconds(t0, t1));
        classification = std::min(classification, Seconds(t1, t2));
        entries = t.Entries().size();
    }
    std::printf("(a) two passes over %zu packets (%zu entries), best of 20, one core\n", n, entries);
    std::printf("    baseline PID loop : %10.0f packets/s %8.0f MB/s\n", double(n) / base, mb / base);
    std::printf("    discovery pass    : %10.0f packets/s %8.0f MB/s  (%.1fx baseline time)\n", double(n) / discovery,
                mb / discovery, discovery / base);
    std::printf("    classification    : %10.0f packets/s %8.0f MB/s  (%.1fx baseline time)\n",
                double(n) / classification, mb / classification, classification / base);
}

struct ChildRun {
    double seconds;
    long maxRssKb;
    int status;
    double cpuSeconds = 0;  // user + system: what the run cost when other work shares the cores
};

template <typename F>
ChildRun InChild(F&& f) {
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) _exit(f());
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    const double cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    return {Seconds(t0, Clock::now()), ru.ru_maxrss, status, cpu};
}

void WriteFile(const std::string& path, size_t megabytes) {
    const size_t blockPackets = 60001;
    std::vector<Packet> block = MakeBlock(blockPackets);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    const size_t total = megabytes * 1000000 / 188;
    for (size_t written = 0; written < total;) {
        const size_t n = std::min(blockPackets, total - written);
        f.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n * 188));
        written += n;
        // Later copies carry later PCRs, so the whole file is one steady 20 Mbit/s stream.
        for (Packet& p : block) {
            const ts::MutablePacketView packet(p);
            if (packet.HasPcr()) packet.SetPcr(packet.Pcr() + PcrAt(blockPackets));
        }
    }
}

// Our command and ffprobe on the same file, alternately, best of five each (the file stays in the page cache).
// wholeFile: ours reads every byte, so its speed is quoted too.
void Compare(const char* label, const std::string& path, size_t megabytes, std::vector<std::string> ours,
             std::vector<const char*> theirs, bool haveFfprobe, bool wholeFile) {
    auto runOurs = [&] {
        return InChild([&] {
            std::ofstream null("/dev/null");
            return RunAnalyzeCommand(ours, null, null);
        });
    };
    theirs.push_back(path.c_str());
    theirs.push_back(nullptr);
    auto runTheirs = [&] {
        return InChild([&] {
            const int fd = ::open("/dev/null", O_WRONLY);
            dup2(fd, 1), dup2(fd, 2);
            execvp("ffprobe", const_cast<char* const*>(theirs.data()));
            return 127;
        });
    };
    runOurs();  // page cache warm for both
    ChildRun a{1e9, 0, 0}, b{1e9, 0, 0};
    for (int i = 0; i < 5; ++i) {
        const ChildRun r = runOurs();
        if (r.seconds < a.seconds) a = r;
        if (haveFfprobe) {
            const ChildRun s = runTheirs();
            if (s.seconds < b.seconds) b = s;
        }
    }
    std::printf("%s %4zu MB file: %.3f s", label, megabytes, a.seconds);
    if (wholeFile)
        std::printf(" (%.2f GB/s; cpu %.3f s, %.2f GB/s)", double(megabytes) / 1000 / a.seconds, a.cpuSeconds,
                    double(megabytes) / 1000 / a.cpuSeconds);
    std::printf(", peak %6ld KiB (exit %d)", a.maxRssKb, WEXITSTATUS(a.status));
    if (haveFfprobe) {
        std::string command;
        for (size_t i = 0; i + 2 < theirs.size(); ++i) command += std::string(i ? " " : "") + theirs[i];
        std::printf(" | %s %.3f s (cpu %.3f s), peak %6ld KiB | time ratio %.2f, memory ratio %.2f", command.c_str(),
                    b.seconds, b.cpuSeconds, b.maxRssKb, a.seconds / b.seconds, double(a.maxRssKb) / double(b.maxRssKb));
    }
    std::printf("\n");
}

// (b) the analysis against ffprobe -show_programs; (c) on the large file, --full (every packet) against
// ffprobe -show_packets (every packet too). Goal for (c): at least 1 GB/s, and faster than ffprobe.
void WholeCommand(size_t megabytes, bool haveFfprobe, bool full) {
    const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const std::string path = dir + "/orbitrax-bench-" + std::to_string(getpid()) + "-" + std::to_string(megabytes) + ".ts";
    WriteFile(path, megabytes);
    Compare("(b)", path, megabytes, {"--analyze", path, "--standard", "DVB"}, {"ffprobe", "-v", "error", "-show_programs"},
            haveFfprobe, false);
    if (full)
        Compare("(c) --full", path, megabytes, {"--analyze", path, "--standard", "DVB", "--full", "--json"},
                {"ffprobe", "-v", "error", "-show_packets"}, haveFfprobe, true);
    std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    PassesInProcess();
    const bool haveFfprobe = std::system("command -v ffprobe >/dev/null 2>&1") == 0;
    WholeCommand(75, haveFfprobe, quick);
    if (!quick) WholeCommand(750, haveFfprobe, true);
    return 0;
}
