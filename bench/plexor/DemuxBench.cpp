// Demultiplexing speed: an M-TMCC stream of eight TS on six TC8PSK slots each (every slot carrying
// data), all eight written out as S-TMCC files, on tmpfs. The baseline is a plain read and write of the
// same bytes in pieces as large as the demultiplexer reads, in the same run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/plexor/BenchSupport.h"
#include "plexor/core/CDemuxReader.h"
#include "plexor/core/CDemuxWriter.h"
#include "plexor/core/CMuxWriter.h"
#include "plexor/core/PlexorResult.h"

using namespace plexor;
using namespace plexor::bench;

namespace {

// Uses the steady clock, so a change of the system time during a run cannot alter the result.
double Seconds(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : "/dev/shm";
    const uint32_t superFrames = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 640;
    const std::string tag = root + "/plexor-demux-bench-" + std::to_string(getpid());
    const std::string mux = tag + "-mux.trp";

    // The input, made by the multiplexer: 8 TS, 6 slots each, at capacity (48 packets a super-frame).
    CBsFileInfo src(kModeMux);
    src.m_tmccList.AddTmcc(CTmccElement{});
    QuietUi muxUi(mux);
    std::vector<std::string> inputs;
    for (int t = 0; t < 8; ++t) {
        std::vector<uint8_t> bytes;
        // Six slots over the 8 frames of a super-frame give 48 packets, so the default 640
        // super-frames make 30720 packets, or 5775360 bytes, for each input.
        const uint32_t packets = superFrames * 48;
        bytes.reserve(size_t(packets) * 188);
        for (uint32_t i = 0; i < packets; ++i) {
            uint8_t p[188];
            // The payload repeats the low byte of the packet number, so neighbouring packets
            // differ.
            std::fill(std::begin(p), std::end(p), uint8_t(i));
            p[0] = 0x47;
            p[1] = 0x01;
            p[2] = uint8_t(t);
            // 0x10 marks payload without an adaptation field, and the low four bits are the
            // continuity counter: packet 17 carries 0x11.
            p[3] = uint8_t(0x10 | (i & 15));
            bytes.insert(bytes.end(), p, p + 188);
        }
        inputs.push_back(tag + "-in" + std::to_string(t) + ".trp");
        if (!WriteBytes(inputs.back(), bytes)) return 1;
        // At the capacity of its 6 slots.
        const CTsElement ts = BenchTs(inputs.back(), bytes.size(), uint16_t(0x4000 + t), 6, 629 * 6, 14400);
        if (src.m_tmccList.AddTs(ts, muxUi) != kOk) return 1;
    }
    {
        // The enclosing block destroys the writer before the reader opens the file it made.
        CMuxWriter writer(src, muxUi);
        if (writer.Prepare() != kOk || writer.Run() != kOk) return 1;
    }
    for (const auto& p : inputs) ::unlink(p.c_str());

    QuietUi ui;
    CDemuxReader reader;
    CBsFileInfo doc;
    if (reader.Open(mux, doc, ui) != kOk) return 1;
    const CTmccElement& tmcc = doc.m_tmccList.At(0);
    std::vector<std::string> outputs;
    for (int lane = 0; lane < kLanes; ++lane) {
        // A lane without an active TS yields null and is skipped. The paths have to be set before
        // a CDemuxWriter is built from doc.
        if (CTsElement* ts = tmcc.ActiveTs(lane)) {
            ts->m_path = tag + "-TS" + std::to_string(lane + 1) + ".trp";
            outputs.push_back(ts->m_path);
        }
    }
    const uint64_t bytes = uint64_t(tmcc.m_duration) * kSuperFrameBytes;

    // Both start above any real time; keeping the minimum of five rounds drops the rounds slowed
    // by other load.
    double bestDemux = 1e9, bestPlain = 1e9;
    std::vector<uint8_t> block(size_t(kSuperFrameBytes) * 4);
    const std::string plain = tag + "-plain.trp";
    for (int round = 0; round < 5; ++round) {
        // Each round creates its output files anew instead of truncating old ones. In the first
        // round there is nothing to remove, and that failure is ignored.
        for (const auto& o : outputs) ::unlink(o.c_str());
        CDemuxWriter writer(doc, ui);
        if (writer.Prepare() != kOk) return 1;
        // The clock starts after Prepare, so only Run is measured.
        auto t0 = std::chrono::steady_clock::now();
        if (writer.Run() != kOk) return 1;
        bestDemux = std::min(bestDemux, Seconds(t0));

        ::unlink(plain.c_str());
        t0 = std::chrono::steady_clock::now();
        const int in = ::open(mux.c_str(), O_RDONLY);
        const int out = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (;;) {
            const ssize_t n = ::read(in, block.data(), block.size());
            if (n <= 0) break;
            if (::write(out, block.data(), size_t(n)) != n) return 1;
        }
        ::close(in);
        ::close(out);
        bestPlain = std::min(bestPlain, Seconds(t0));
    }
    for (const auto& o : outputs) ::unlink(o.c_str());
    ::unlink(plain.c_str());
    ::unlink(mux.c_str());

    const double mb = bytes / 1e6;
    std::printf("demultiplex 8 TS to S-TMCC files: %.1f MB in %.4f s = %.1f MB/s\n", mb, bestDemux, mb / bestDemux);
    std::printf("plain read and write of the same: %.1f MB in %.4f s = %.1f MB/s\n", mb, bestPlain, mb / bestPlain);
    // The byte count is the same for both, so the ratio of speeds is the inverse ratio of times:
    // 0.02 s plain against 0.04 s demultiplexing gives 0.50. The goal is only printed and does not
    // change the exit status.
    std::printf("ratio demultiplex / plain copy: %.2f (goal >= 0.50)\n", bestPlain / bestDemux);
    return 0;
}
