// The whole-file pass: continuity by the rules of ISO/IEC 13818-1, transport errors, scrambling, and PCR
// accuracy and interval measured against figures the test writes down itself.

#include "orbitrax/analysis/CFullAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/support/StreamBuilder.h"

namespace orbitrax::analysis {
namespace {

using test::Bytes;
using test::Packet;

enum class Kind { Payload, NoPayload, Discontinuity, TransportError, Scrambled, Null };

struct Step {
    int cc;
    Kind kind = Kind::Payload;
};

Packet Make(const Step& s) {
    constexpr uint16_t pid = 0x100;
    switch (s.kind) {
        case Kind::NoPayload: return test::PcrPacket(pid, uint8_t(s.cc), 0, false);
        case Kind::Discontinuity: {
            Packet p = test::PcrPacket(pid, uint8_t(s.cc), 0, true);
            p[5] |= 0x80;
            return p;
        }
        case Kind::TransportError: {
            Packet p = test::MakePacket(pid, false, uint8_t(s.cc));
            p[1] |= 0x80;
            return p;
        }
        case Kind::Scrambled: return test::MakePacket(pid, false, uint8_t(s.cc), 2);
        case Kind::Null: return test::MakePacket(0x1FFF, false, uint8_t(s.cc));
        case Kind::Payload: break;
    }
    return test::MakePacket(pid, false, uint8_t(s.cc));
}

FullResult Check(const Bytes& stream, size_t chunk, uint16_t unit = 188) {
    CFullAnalysis a(unit);
    for (size_t at = 0; at < stream.size(); at += chunk)
        a.Feed(std::span<const uint8_t>(stream).subspan(at, std::min(chunk, stream.size() - at)));
    return a.Finish();
}

const FullPidResult* Pid(const FullResult& r, uint16_t pid) {
    for (const FullPidResult& p : r.pids)
        if (p.pid == pid) return &p;
    return nullptr;
}

TEST(CFullAnalysis, ContinuityFollowsTheSystemsRules) {
    using K = Kind;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        uint64_t continuity, transport = 0, scrambled = 0;
    } cases[] = {
        {.name = "in step, across the wrap", .steps = {{14}, {15}, {0}, {1}}, .continuity = 0},
        {.name = "one duplicate is allowed", .steps = {{0}, {1}, {1}, {2}}, .continuity = 0},
        {.name = "a second duplicate is not", .steps = {{0}, {1}, {1}, {1}, {2}}, .continuity = 1},
        {.name = "a lost packet", .steps = {{0}, {1}, {3}, {4}}, .continuity = 1},
        {.name = "two losses", .steps = {{0}, {2}, {3}, {5}}, .continuity = 2},
        {.name = "no payload: not checked", .steps = {{0}, {1}, {9, K::NoPayload}, {2}}, .continuity = 0},
        {.name = "the discontinuity indicator resets", .steps = {{0}, {1}, {9, K::Discontinuity}, {10}}, .continuity = 0},
        {.name = "a transport error is counted, not checked",
         .steps = {{0}, {1}, {7, K::TransportError}, {2}},
         .continuity = 0,
         .transport = 1},
        {.name = "scrambled packets are counted", .steps = {{0}, {1, K::Scrambled}, {2, K::Scrambled}}, .continuity = 0, .scrambled = 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Packet> packets;
        for (const Step& s : c.steps) packets.push_back(Make(s));
        // Null packets in any order between them never count.
        for (int i = 0; i < 5; ++i) packets.push_back(Make({i * 7 % 16, K::Null}));
        const FullResult r = Check(test::Join(packets), 188);
        const FullPidResult* p = Pid(r, 0x100);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->packets, c.steps.size());
        EXPECT_EQ(p->continuityErrors, c.continuity);
        EXPECT_EQ(p->transportErrors, c.transport);
        EXPECT_EQ(p->scrambledPackets, c.scrambled);
        EXPECT_EQ(Pid(r, 0x1FFF)->continuityErrors, 0u);
    }
}

// PCRs every other packet at 3.008 Mbit/s (1 ms of 27 MHz apart), each moved by a sine of amplitude A
// over 100 PCRs: over 200 periods the fitted line is the true one within 0.5 % of A, so the largest
// deviation is A and the rms A / sqrt 2.
TEST(CFullAnalysis, PcrAccuracyAndIntervalAgainstAKnownSine) {
    for (const double amplitudeTicks : {0.0, 27.0 * 10, 2700.0}) {
        SCOPED_TRACE(amplitudeTicks);
        std::vector<Packet> packets;
        uint8_t cc = 0;
        const uint64_t start = 1'000'000;
        for (int k = 0; k < 20000; ++k) {
            const double deviation = amplitudeTicks * std::sin(2 * std::numbers::pi * k / 100 + 0.3);
            packets.push_back(test::PcrPacket(0x101, cc++ & 15, uint64_t(std::llround(double(start + 27000ull * k) + deviation)), true));
            packets.push_back(test::MakePacket(0x102, false, uint8_t(k & 15)));
        }
        const Bytes stream = test::Join(packets);
        const FullResult whole = Check(stream, stream.size());
        const FullResult chunked = Check(stream, 1000);  // units cut across chunks
        for (const FullResult* r : {&whole, &chunked}) {
            ASSERT_TRUE(r->rateBps);
            EXPECT_NEAR(*r->rateBps, 3.008e6, 3.008e6 * 1e-4);
            const FullPidResult* pcr = Pid(*r, 0x101);
            ASSERT_NE(pcr, nullptr);
            EXPECT_EQ(pcr->pcrCount, 20000u);
            const double amplitudeNs = amplitudeTicks * 1000 / 27;
            ASSERT_TRUE(pcr->pcrAccuracyMaxNs);
            // Rounding to whole ticks adds up to half a tick (18.5 ns).
            EXPECT_NEAR(*pcr->pcrAccuracyMaxNs, amplitudeNs, amplitudeNs * 0.01 + 20);
            EXPECT_NEAR(*pcr->pcrAccuracyRmsNs, amplitudeNs / std::sqrt(2.0), amplitudeNs * 0.01 + 20);
            EXPECT_NEAR(*pcr->pcrIntervalMaxMs, 1.0, 1e-3);
            EXPECT_NEAR(*pcr->bitrateBps, 3.008e6 / 2, 3.008e6 * 1e-4);
            EXPECT_NEAR(*Pid(*r, 0x102)->bitrateBps, 3.008e6 / 2, 3.008e6 * 1e-4);
            EXPECT_EQ(Pid(*r, 0x102)->continuityErrors, 0u);
            EXPECT_FALSE(Pid(*r, 0x102)->pcrAccuracyMaxNs);
        }
    }
}

TEST(CFullAnalysis, LongerUnitsAndLostSync) {
    std::vector<Packet> packets;
    for (int i = 0; i < 20; ++i) packets.push_back(test::MakePacket(0x200, false, uint8_t(i & 15)));
    Bytes units;
    for (size_t i = 0; i < packets.size(); ++i) {
        units.insert(units.end(), packets[i].begin(), packets[i].end());
        units.insert(units.end(), 16, 0xAB);  // 204-byte units
    }
    units[5 * 204] = 0x00;  // one unit without its sync byte
    units.resize(units.size() + 100, 0x47);  // a partial unit at the end
    const FullResult r = Check(units, 777, 204);
    EXPECT_EQ(r.packets, 20u);
    EXPECT_EQ(r.syncLosses, 1u);
    EXPECT_EQ(Pid(r, 0x200)->packets, 19u);
    EXPECT_EQ(Pid(r, 0x200)->continuityErrors, 1u);  // the unit without sync is lost to the PID
    EXPECT_FALSE(r.rateBps);
}

}  // namespace
}  // namespace orbitrax::analysis
