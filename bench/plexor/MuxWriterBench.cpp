// M-TMCC output speed: eight TS on six TC8PSK slots each, every one paced at 5 / 7 of its capacity
// (rate stuffing with divisors) and carrying a PCR every tenth packet (rewritten), written to tmpfs.
// The baseline is a plain write of the same number of bytes in frame-sized pieces, in the same run.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "plexor/core/CBsFileInfo.h"
#include "plexor/core/CMuxWriter.h"
#include "plexor/core/PlexorResult.h"
#include "bench/plexor/BenchSupport.h"
#include "tests/support/StreamBuilder.h"

using namespace plexor;
using namespace plexor::bench;

namespace {

// A packet on `pid`; with `pcr`, an adaptation field whose PCR the writer rewrites.
void Put(std::vector<uint8_t>& v, uint16_t pid, uint32_t i, bool pcr, uint64_t pcrValue) {
    const test::Packet p = pcr ? test::PcrPacket(pid, uint8_t(i), pcrValue, true, 0xA5)
                               : test::MakePacket(pid, false, uint8_t(i), 0, 0xA5);
    v.insert(v.end(), p.begin(), p.end());
}

double Seconds(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : "/dev/shm";
    const uint32_t superFrames = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 640;
    const std::string tag = root + "/plexor-bench-" + std::to_string(getpid());

    // 6 slots = 48 slot packets per super-frame; at 5 / 7 of capacity that is 240 / 7 data packets.
    const uint32_t packets = superFrames * 240 / 7 + 1;
    CBsFileInfo doc(kModeMux);
    doc.m_tmccList.AddTmcc(CTmccElement{});
    QuietUi ui(tag + "-out.trp");
    std::vector<std::string> inputs;
    for (int t = 0; t < 8; ++t) {
        const uint16_t pid = static_cast<uint16_t>(0x100 + t);
        std::vector<uint8_t> bytes;
        bytes.reserve(size_t(packets) * 188);
        for (uint32_t i = 0; i < packets; ++i) Put(bytes, pid, i, i % 10 == 0, 0);
        const std::string path = tag + "-in" + std::to_string(t) + ".trp";
        if (!WriteBytes(path, bytes)) return 1;
        inputs.push_back(path);
        // capacity / rate = 6 * 100800 * 629 / (18870 * 14400) = 7 / 5
        CTsElement ts = BenchTs(path, bytes.size(), uint16_t(0x4000 + t), 6, 18870, 100800);
        ts.m_pcrRefs.push_back(CPcrObject{pid, 0, 1000000, 6});
        if (doc.m_tmccList.AddTs(ts, ui) != kOk) return 1;
    }

    double bestMux = 1e9, bestPlain = 1e9;
    uint64_t bytes = 0;
    for (int round = 0; round < 5; ++round) {
        CMuxWriter writer(doc, ui);
        if (writer.Prepare() != kOk) return 1;
        bytes = uint64_t(writer.TotalSuperFrames()) * kSuperFrameBytes;
        ::unlink((tag + "-out.trp").c_str());  // both writes start from a new file
        auto t0 = std::chrono::steady_clock::now();
        if (writer.Run() != kOk) return 1;
        bestMux = std::min(bestMux, Seconds(t0));

        std::vector<uint8_t> frame(kFrameBytes, 0x47);
        const std::string plain = tag + "-plain.trp";
        t0 = std::chrono::steady_clock::now();
        const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (uint64_t done = 0; done < bytes; done += kFrameBytes) {
            if (::write(fd, frame.data(), frame.size()) != kFrameBytes) return 1;
        }
        ::close(fd);
        bestPlain = std::min(bestPlain, Seconds(t0));
        ::unlink(plain.c_str());
    }
    ::unlink((tag + "-out.trp").c_str());
    for (const auto& p : inputs) ::unlink(p.c_str());

    const double mb = bytes / 1e6;
    std::printf("M-TMCC, 8 TS with PCR rewriting and stuffing: %.1f MB in %.4f s = %.1f MB/s\n", mb, bestMux,
                mb / bestMux);
    std::printf("plain write of the same bytes:                %.1f MB in %.4f s = %.1f MB/s\n", mb, bestPlain,
                mb / bestPlain);
    std::printf("ratio M-TMCC / plain: %.2f (goal >= 0.50)\n", bestPlain / bestMux);
    return 0;
}
