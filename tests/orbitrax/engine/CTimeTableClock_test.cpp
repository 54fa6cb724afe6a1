#include "orbitrax/engine/CTimeTableClock.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "tests/support/StreamBuilder.h"
#include "ts/Crc32.h"
#include "ts/Section.h"

namespace {

using orbitrax::CivilTime;
using test::Packet;

// A packet of `pid` with payload unit start, pointer field 0 and the given sections, stuffed with 0xFF.
Packet MakePacket(uint16_t pid, const std::vector<std::vector<uint8_t>>& sections) {
    Packet p = test::MakePacket(pid, true, 0);
    p[4] = 0;  // pointer_field
    size_t at = 5;
    for (const auto& s : sections) {
        std::copy(s.begin(), s.end(), p.begin() + at);
        at += s.size();
    }
    return p;
}

std::vector<uint8_t> Tdt(const CivilTime& t) {
    std::vector<uint8_t> s = {0x70, 0x70, 0x05, 0, 0, 0, 0, 0};
    orbitrax::EncodeUtcTime(t, &s[3]);
    return s;
}

// TOT with one local-time-offset descriptor's worth of loop (here empty) and its CRC.
std::vector<uint8_t> Tot(const CivilTime& t, size_t extraLoop = 0) {
    size_t len = 5 + 2 + extraLoop + 4;
    std::vector<uint8_t> s = {0x73, static_cast<uint8_t>(0x70 | (len >> 8)), static_cast<uint8_t>(len)};
    uint8_t utc[5];
    orbitrax::EncodeUtcTime(t, utc);
    s.insert(s.end(), utc, utc + 5);
    s.push_back(static_cast<uint8_t>(0xF0 | (extraLoop >> 8)));
    s.push_back(static_cast<uint8_t>(extraLoop));
    s.insert(s.end(), extraLoop, 0x58);
    s.insert(s.end(), 4, 0);
    ts::WriteSectionCrc(s, s.size() - 4);
    return s;
}

std::vector<uint8_t> Stt(uint32_t systemTime) {
    std::vector<uint8_t> s = {0xCD, 0xF0, 17, 0, 0, 0xC1, 0, 0, 0, 0, 0, 0, 0, 18, 0, 0, 0, 0, 0, 0};
    s[9] = systemTime >> 24, s[10] = systemTime >> 16, s[11] = systemTime >> 8, s[12] = systemTime;
    ts::WriteSectionCrc(s, s.size() - 4);
    return s;
}

// Parses a section at `at` back: its UTC time and whether its CRC (if it has one) holds.
CivilTime TimeAt(const Packet& p, size_t at) {
    return orbitrax::DecodeUtcTime(&p[at + 3]);
}
bool CrcHolds(const Packet& p, size_t at) {
    return ts::Crc32Mpeg(std::span<const uint8_t>(&p[at], ts::SectionTotal(&p[at]))) == 0;
}

const CivilTime kOld{2001, 1, 1, 0, 0, 0};
const CivilTime kNew{2024, 7, 14, 21, 5, 9};

TEST(RewriteTdtTot, TdtTotAndPairsRoundTrip) {
    // TDT alone.
    auto p = MakePacket(0x14, {Tdt(kOld)});
    ASSERT_TRUE(orbitrax::RewriteTdtTot(p, kNew));
    EXPECT_EQ(TimeAt(p, 5), kNew);

    // TDT followed by a TOT at its byte 8: both written, TOT CRC valid.
    p = MakePacket(0x14, {Tdt(kOld), Tot(kOld, 13)});
    ASSERT_TRUE(orbitrax::RewriteTdtTot(p, kNew));
    EXPECT_EQ(TimeAt(p, 5), kNew);
    EXPECT_EQ(TimeAt(p, 13), kNew);
    EXPECT_TRUE(CrcHolds(p, 13));
    EXPECT_EQ(p[13 + 10], 0x58);  // descriptor loop untouched

    // TOT followed by a TDT.
    auto tot = Tot(kOld, 6);
    p = MakePacket(0x14, {tot, Tdt(kOld)});
    ASSERT_TRUE(orbitrax::RewriteTdtTot(p, kNew));
    EXPECT_EQ(TimeAt(p, 5), kNew);
    EXPECT_TRUE(CrcHolds(p, 5));
    EXPECT_EQ(TimeAt(p, 5 + tot.size()), kNew);
}

TEST(RewriteTdtTot, SectionsThatDoNotFitAreLeftAlone) {
    // A TOT whose length runs past the packet.
    auto longTot = Tot(kOld, 180);  // 194 bytes from byte 5
    auto p = MakePacket(0x14, {std::vector<uint8_t>(longTot.begin(), longTot.begin() + 183)});
    auto before = p;
    EXPECT_FALSE(orbitrax::RewriteTdtTot(p, kNew));
    EXPECT_EQ(p, before);

    // A TDT followed by a TOT with section length 0: the TDT only.
    p = MakePacket(0x14, {Tdt(kOld), {0x73, 0x70, 0x00}});
    before = p;
    ASSERT_TRUE(orbitrax::RewriteTdtTot(p, kNew));
    EXPECT_EQ(TimeAt(p, 5), kNew);
    EXPECT_TRUE(std::equal(p.begin() + 13, p.end(), before.begin() + 13));

    // A TOT followed by a TDT that starts beyond byte 180: the TOT only.
    auto tot = Tot(kOld, 164);  // 5 + 3 + 175 = ends at 183
    p = MakePacket(0x14, {tot});
    p[5 + tot.size()] = 0x70;
    before = p;
    ASSERT_TRUE(orbitrax::RewriteTdtTot(p, kNew));
    EXPECT_TRUE(CrcHolds(p, 5));
    EXPECT_TRUE(std::equal(p.begin() + 5 + tot.size(), p.end(), before.begin() + 5 + tot.size()));

    // A TOT followed by a TDT that the span cuts off (a packet's head only): the TDT is left alone and
    // nothing past the span is touched.
    tot = Tot(kOld, 136);  // ends at 155
    p = MakePacket(0x14, {tot, Tdt(kOld)});
    before = p;
    ASSERT_TRUE(orbitrax::RewriteTdtTot(std::span<uint8_t>(p.data(), 160), kNew));
    EXPECT_TRUE(CrcHolds(p, 5));
    EXPECT_TRUE(std::equal(p.begin() + 155, p.end(), before.begin() + 155));

    // A TDT placed so that it would end past the packet.
    p = MakePacket(0x14, {});
    p[4] = 178;  // pointer: section at 183
    p[183] = 0x70;
    before = p;
    EXPECT_FALSE(orbitrax::RewriteTdtTot(p, kNew));
    EXPECT_EQ(p, before);
}

TEST(RewriteStt, RoundTripWithCrc) {
    auto p = MakePacket(0x1FFB, {Stt(1000)});
    ASSERT_TRUE(orbitrax::RewriteStt(p, 0x12345678));
    uint32_t t = 0;
    ASSERT_TRUE(orbitrax::ReadSttTime(p, t));
    EXPECT_EQ(t, 0x12345678u);
    EXPECT_TRUE(CrcHolds(p, 5));
}

// Header shapes that hold no section start: nothing read, nothing written, no reads past the packet.
TEST(RewriteTimeTables, MalformedHeadersAreLeftAlone) {
    for (const auto& fault : test::SectionHeaderFaults()) {
        auto p = MakePacket(0x14, {Tdt(kOld)});
        fault.spoil(p);
        auto before = p;
        EXPECT_FALSE(orbitrax::RewriteTdtTot(p, kNew)) << fault.name;
        EXPECT_FALSE(orbitrax::RewriteStt(p, 5)) << fault.name;
        EXPECT_EQ(p, before) << fault.name;
    }
    EXPECT_FALSE(orbitrax::RewriteTdtTot(std::span<uint8_t>(), kNew));
}

TEST(RewriteTimeTables, RandomPacketsNeverReachOutside) {
    std::mt19937 rng(7);
    std::vector<uint8_t> buf(188 + 16);
    for (int i = 0; i < 20000; ++i) {
        for (auto& b : buf) b = static_cast<uint8_t>(rng());
        buf[0] = 0x47;
        buf[1] |= 0x40;
        std::vector<uint8_t> guard(buf.begin() + 188, buf.end());
        orbitrax::RewriteTdtTot(std::span<uint8_t>(buf.data(), 188), kNew);
        orbitrax::RewriteStt(std::span<uint8_t>(buf.data(), 188), 1);
        ASSERT_TRUE(std::equal(guard.begin(), guard.end(), buf.begin() + 188));
    }
}

orbitrax::TimeInputs At(uint16_t counter, uint64_t bytes = 0) {
    orbitrax::TimeInputs in;
    in.timeCounter = counter;
    in.bytesSent = bytes;
    return in;
}

TEST(TimeTableClock, StreamTimeWrapsAtTheEndOfTheMjdRange) {
    orbitrax::CTimeTableClock clock;
    clock.Start(orbitrax::TimePacketMode::Stream, 0, 100);
    CivilTime last{2038, 4, 22, 23, 59, 59};
    auto p = MakePacket(0x14, {Tdt(last)});
    ASSERT_TRUE(clock.RewriteTdtTotPacket(p, At(100)));
    EXPECT_EQ(TimeAt(p, 5), last);
    p = MakePacket(0x14, {Tdt(kOld)});  // later TDTs of the file do not move the base
    ASSERT_TRUE(clock.RewriteTdtTotPacket(p, At(110)));
    EXPECT_EQ(TimeAt(p, 5), (CivilTime{1900, 3, 1, 0, 0, 0}));
}

TEST(TimeTableClock, CounterWrapsAndDelayAndHalfSecond) {
    orbitrax::CTimeTableClock clock;
    int64_t start = orbitrax::SecondsFromCivil(kNew);
    clock.Start(orbitrax::TimePacketMode::User, start, 65500);
    auto p = MakePacket(0x14, {Tdt(kOld)});
    ASSERT_TRUE(clock.RewriteTdtTotPacket(p, At(65500)));
    EXPECT_EQ(TimeAt(p, 5), kNew);

    struct Step {
        uint16_t counter;
        uint64_t bytes;
        uint32_t rateDen;  // rate 27 / rateDen Mbit/s
        int64_t seconds;   // after the start
    } steps[] = {
        {65504, 0, 1, 0},         // 0.4 s: rounds down
        {65505, 0, 1, 1},         // 0.5 s: rounds up
        {10, 0, 1, 5},            // 4.6 s across the 16-bit wrap
        {10, 6750000, 1, 7},      // plus 2 s of data at 27 Mbit/s still in the board
        {10, 100000000, 27, 72},  // at 1 Mbit/s, at most the 8 MiB FIFO: 67.1 s, not 800
    };
    for (const auto& s : steps) {
        p = MakePacket(0x14, {Tdt(kOld)});
        orbitrax::TimeInputs in = At(s.counter, s.bytes);
        in.rate = {1, s.rateDen};
        ASSERT_TRUE(clock.RewriteTdtTotPacket(p, in));
        EXPECT_EQ(orbitrax::SecondsFromCivil(TimeAt(p, 5)) - start, s.seconds) << s.counter << " " << s.bytes;
    }
}

TEST(TimeTableClock, ClockModeUsesNowPlusDelay) {
    orbitrax::CTimeTableClock clock;
    clock.Start(orbitrax::TimePacketMode::Clock, 0, 0);
    auto p = MakePacket(0x14, {Tdt(kOld), Tot(kOld)});
    orbitrax::TimeInputs in = At(12345, 1250000);  // 10 s of data at 1 Mbit/s
    in.rate = {1, 27};
    in.nowSeconds = orbitrax::SecondsFromCivil(kNew);
    ASSERT_TRUE(clock.RewriteTdtTotPacket(p, in));
    CivilTime expect = orbitrax::CivilFromSeconds(in.nowSeconds + 10);
    EXPECT_EQ(TimeAt(p, 5), expect);
    EXPECT_EQ(TimeAt(p, 13), expect);
    EXPECT_TRUE(CrcHolds(p, 13));
}

TEST(TimeTableClock, SttBaseThenPlayedSeconds) {
    orbitrax::CTimeTableClock clock;
    clock.Start(orbitrax::TimePacketMode::Stream, 0, 0);
    auto p = MakePacket(0x1FFB, {Stt(1000000)});
    auto before = p;
    EXPECT_FALSE(clock.RewriteSttPacket(p, At(50)));  // the first one sets the base
    EXPECT_EQ(p, before);
    p = MakePacket(0x1FFB, {Stt(5)});
    ASSERT_TRUE(clock.RewriteSttPacket(p, At(80)));
    uint32_t t = 0;
    ASSERT_TRUE(orbitrax::ReadSttTime(p, t));
    EXPECT_EQ(t, 1000003u);
    EXPECT_TRUE(CrcHolds(p, 5));

    // User time: counted from 1980-01-06, in GPS seconds, so with the table's GPS_UTC_offset (18) added.
    clock.Start(orbitrax::TimePacketMode::User, orbitrax::SecondsFromCivil({1980, 1, 7, 0, 0, 0}), 0);
    p = MakePacket(0x1FFB, {Stt(5)});
    EXPECT_FALSE(clock.RewriteSttPacket(p, At(0)));
    ASSERT_TRUE(clock.RewriteSttPacket(p, At(20)));
    ASSERT_TRUE(orbitrax::ReadSttTime(p, t));
    EXPECT_EQ(t, 86400u + 18 + 2);
}

TEST(TimeTableClock, SttClockTimeIsUtcInGpsSecondsAndNothingBeforeTheGpsEpoch) {
    // The clock mode: the local clock 2024-06-01 12:00:00 two hours ahead of UTC, so 10:00:00 UTC, plus
    // the table's 18 leap seconds (a receiver takes them off again), plus the half second.
    orbitrax::CTimeTableClock clock;
    clock.Start(orbitrax::TimePacketMode::Clock, 0, 0);
    auto p = MakePacket(0x1FFB, {Stt(5)});
    orbitrax::TimeInputs in = At(0);
    in.nowSeconds = orbitrax::SecondsFromCivil({2024, 6, 1, 12, 0, 0});
    in.utcOffsetSeconds = 7200;
    EXPECT_FALSE(clock.RewriteSttPacket(p, in));  // the base
    ASSERT_TRUE(clock.RewriteSttPacket(p, in));
    uint32_t t = 0;
    ASSERT_TRUE(orbitrax::ReadSttTime(p, t));
    EXPECT_EQ(t, orbitrax::GpsSecondsFromCivil({2024, 6, 1, 10, 0, 0}) + 18);

    // A user time before 1980-01-06 has no system_time: the STT stays as the stream has it (it once
    // wrapped to 2116), and the play start refuses it.
    const int64_t early = orbitrax::SecondsFromCivil({1979, 12, 31, 0, 0, 0});
    EXPECT_FALSE(orbitrax::UserTimeFitsStt(early));
    EXPECT_TRUE(orbitrax::UserTimeFitsStt(orbitrax::SecondsFromCivil({1980, 1, 6, 0, 0, 0})));
    clock.Start(orbitrax::TimePacketMode::User, early, 0);
    p = MakePacket(0x1FFB, {Stt(5)});
    const auto before = p;
    EXPECT_FALSE(clock.RewriteSttPacket(p, At(0)));
    EXPECT_FALSE(clock.RewriteSttPacket(p, At(20)));
    EXPECT_EQ(p, before);
}

TEST(TimeTableClock, ClockModeTdtTotCarryUtcForDvbAndTheLocalTimeOtherwise) {
    for (bool utc : {true, false}) {
        SCOPED_TRACE(utc);
        orbitrax::CTimeTableClock clock;
        clock.SetTdtTotUtc(utc);
        clock.Start(orbitrax::TimePacketMode::Clock, 0, 0);
        auto p = MakePacket(0x14, {Tdt(kOld), Tot(kOld)});
        orbitrax::TimeInputs in = At(0);
        in.nowSeconds = orbitrax::SecondsFromCivil({2024, 6, 1, 12, 0, 0});
        in.utcOffsetSeconds = 9 * 3600;
        ASSERT_TRUE(clock.RewriteTdtTotPacket(p, in));
        const CivilTime expect = utc ? CivilTime{2024, 6, 1, 3, 0, 0} : CivilTime{2024, 6, 1, 12, 0, 0};
        EXPECT_EQ(TimeAt(p, 5), expect);
        EXPECT_EQ(TimeAt(p, 13), expect);
        EXPECT_TRUE(CrcHolds(p, 13));
    }
}

TEST(TimeTableClock, CounterWrapsThatGoByDuringALongPauseAreCounted) {
    // Three hours (more than one 6553.6 s wrap of the 16-bit counter) between two time sections: the
    // host clock tells how many wraps the counter made while nobody read it.
    orbitrax::CTimeTableClock clock;
    const int64_t start = orbitrax::SecondsFromCivil(kNew);
    clock.Start(orbitrax::TimePacketMode::User, start, 100, 1000);
    auto p = MakePacket(0x14, {Tdt(kOld)});
    orbitrax::TimeInputs in = At(100);
    in.hostTenths = 1000;
    ASSERT_TRUE(clock.RewriteTdtTotPacket(p, in));
    EXPECT_EQ(TimeAt(p, 5), kNew);
    const uint64_t paused = 3 * 36000 + 7;  // tenths
    in = At(static_cast<uint16_t>(100 + paused));
    in.hostTenths = 1000 + paused + 3;  // the host's clock a little off the board's
    p = MakePacket(0x14, {Tdt(kOld)});
    ASSERT_TRUE(clock.RewriteTdtTotPacket(p, in));
    EXPECT_EQ(orbitrax::SecondsFromCivil(TimeAt(p, 5)) - start, static_cast<int64_t>((paused + 5) / 10));
}

}  // namespace
