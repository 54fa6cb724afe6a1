// Any bytes as a run of TS packets: restamped with update on (first pass, then a later pass, with time
// tables and a PCR table that points at every PID), then completed by the board's update function. Nothing
// may be read or written outside the packet.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "hwsim/PlayStamper.h"
#include "orbitrax/engine/CRestamper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace orbitrax;
    PlaySettings s;
    s.update = s.tdtTotUpdate = s.sttUpdate = true;
    s.pcrBase = size;
    s.playRate = s.timeBase = RateRatio{1, 1};
    s.pcrPids = {PlayPcrPid{0, 12345}, PlayPcrPid{-1, 0}};
    for (std::size_t pid = 0; pid < s.entryOfPid.size(); ++pid) s.entryOfPid[pid] = static_cast<uint16_t>(pid % 3);
    s.stressOn = true;
    s.stress = PcrStressSettings{0x100, static_cast<StressPattern>(size % 7), 2700, 100, 50};
    s.timePacketMode = static_cast<TimePacketMode>(size % 3);
    uint16_t counter = 0;
    CRestamper restamper(s, [&] {
        TimeInputs in;
        in.timeCounter = counter += 7;
        in.bytesSent = counter * 188u;
        in.rate = s.playRate;
        in.nowSeconds = 5'000'000'000;
        return in;
    });
    restamper.Start(0);
    hwsim::PlayStamper board;
    board.Configure(true, 188, 27'000'000, 1);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t at = 0; at + 188 <= size; at += 188) {
            std::vector<uint8_t> packet(data + at, data + at + 188);  // exactly one packet: ASan sees overruns
            restamper.Restamp(packet, static_cast<int64_t>(at / 188), pass == 0);
            board.Process(packet.data(), packet.size(), [](const uint8_t*, std::size_t) {});
        }
    }
    return 0;
}
