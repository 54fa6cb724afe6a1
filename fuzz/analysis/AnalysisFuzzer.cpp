// Any bytes as a data file: the probe, both table passes under every standard, the description, the
// command line's report, service names and the whole-file pass.
// The first byte picks the standard; the rest is the file, also fed straight to the table passes as
// packets so that the section readers see arbitrary bytes behind a sync byte.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <algorithm>
#include <sstream>

#include "orbitrax/analysis/AnalysisReport.h"
#include "orbitrax/analysis/CFullAnalysis.h"
#include "orbitrax/analysis/CStreamAnalysis.h"
#include "orbitrax/analysis/ServiceNames.h"
#include "orbitrax/analysis/PcrPidTable.h"
#include "orbitrax/analysis/StreamDescription.h"
#include "orbitrax/analysis/TsProbe.h"

using namespace orbitrax::analysis;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto standard = static_cast<ts::StreamType>(data[0] % 4);
    ++data, --size;

    uint16_t packetSize = 0;
    DetectPacketSizeInBlock(data, size, &packetSize);

    static int fd = memfd_create("analysis-fuzz", 0);
    if (fd < 0) return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    CStreamAnalysis analysis;
    if (analysis.AnalyzeFile(path, int64_t(size), standard) == 1) {
        const StreamDescription d = DescribeStream(analysis, path, int64_t(size), DescribeOptions{});
        BuildPcrPidTable(analysis.Tables());
        // The command line's report and its two forms.
        std::ostringstream out;
        AnalysisReport report = BuildReport(analysis, d, {});
        WriteJson(report, out);
        WriteText(report, NumericFormat::Hex, out);
    }
    // The whole-file pass over the bytes as units of every size, fed in uneven pieces.
    for (uint16_t unit : {188, 192, 204, 208}) {
        CFullAnalysis full(unit);
        for (size_t at = 0; at < size; at += 1 + at % 301) full.Feed(std::span<const uint8_t>(data + at, std::min<size_t>(1 + at % 301, size - at)));
        full.Finish();
    }

    CTableAnalysis tables;
    tables.BeginAnalysis(standard, 0x1FF0);
    ServiceNames names(standard);
    uint8_t packet[188];
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t at = 0, i = 0; at + 187 <= size; at += 187, ++i) {
            packet[0] = 0x47;
            std::memcpy(packet + 1, data + at, 187);
            if (pass == 0) names.AddPacket(std::span<const uint8_t, 188>(packet, 188));
            if (pass == 0) tables.DiscoverPacket(packet, int64_t(i));
            else tables.ClassifyPacket(packet, int64_t(i));
        }
        tables.DropPendingSections();
    }
    tables.PcrRate(188);
    return 0;
}
