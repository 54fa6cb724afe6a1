// Any bytes as a data file: the probe, both table passes under every standard, the description.
// The first byte picks the standard; the rest is the file, also fed straight to the table passes as
// packets so that the section readers see arbitrary bytes behind a sync byte.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "orbitrax/analysis/CStreamAnalysis.h"
#include "orbitrax/analysis/PcrPidTable.h"
#include "orbitrax/analysis/StreamDescription.h"
#include "orbitrax/analysis/TsProbe.h"

using namespace orbitrax::analysis;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint16_t standard = data[0] % 4;
    ++data, --size;

    uint16_t packetSize = 0;
    DetectPacketSizeInBlock(data, size, &packetSize);

    static int fd = memfd_create("analysis-fuzz", 0);
    if (fd < 0) return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    CStreamAnalysis analysis;
    if (analysis.AnalyzeFile(path, int64_t(size), standard) == 1) {
        DescribeStream(analysis, path, int64_t(size), DescribeOptions{});
        BuildPcrPidTable(analysis.Tables());
    }

    CTableAnalysis tables;
    tables.BeginAnalysis(standard, 0x1FF0);
    uint8_t packet[188];
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t at = 0, i = 0; at + 187 <= size; at += 187, ++i) {
            packet[0] = 0x47;
            std::memcpy(packet + 1, data + at, 187);
            if (pass == 0) tables.DiscoverPacket(packet, int64_t(i));
            else tables.ClassifyPacket(packet, int64_t(i));
        }
        tables.DropPendingSections();
    }
    tables.PcrRate(188);
    return 0;
}
