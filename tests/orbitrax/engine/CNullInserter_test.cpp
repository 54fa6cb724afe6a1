#include "orbitrax/engine/CNullInserter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numeric>

namespace {

using orbitrax::InsertionPattern;
using orbitrax::RateRatio;

// Sum of k + 1/p1 + 1/p2 + ... as an exact fraction, to compare with v/u - 1.
bool FractionEquals(const orbitrax::InsertionPatternResult& r, uint64_t num, uint64_t den) {
    // Accumulate in a long double: the periods are few and small in these cases.
    long double sum = r.k;
    for (uint32_t p : r.periods) sum += 1.0L / p;
    return std::fabs(static_cast<double>(sum - static_cast<long double>(num) / den)) < 1e-12;
}

TEST(InsertionPattern, Cases) {
    struct Case {
        const char* name;
        RateRatio play, def;
        uint32_t size, defSize;
        uint32_t k;
        std::vector<uint32_t> periods;
    } cases[] = {
        {"twice the rate", {2, 1}, {1, 1}, 188, 188, 1, {}},
        {"a third more", {4, 3}, {1, 1}, 188, 188, 0, {3}},
        {"same rate", {1, 1}, {1, 1}, 188, 188, 0, {}},
        {"slower", {1, 2}, {1, 1}, 188, 188, 0, {}},
        {"7/12 more: 1/2 + 1/12", {19, 12}, {1, 1}, 188, 188, 0, {2, 12}},
        {"three and a fifth", {21, 5}, {1, 1}, 188, 188, 3, {5}},
        // 204-byte output of a 188-byte file at the same bit rate: fewer packets, no insertion.
        {"larger output packets", {1, 1}, {1, 1}, 204, 188, 0, {}},
        // 188-byte output of a 204-byte file at the same rate: 16/188 more packets = 4/47.
        {"smaller output packets", {1, 1}, {1, 1}, 188, 204, 0, {12, 564}},
    };
    for (const auto& c : cases) {
        auto r = InsertionPattern(c.play, c.def, c.size, c.defSize);
        EXPECT_EQ(r.k, c.k) << c.name;
        EXPECT_EQ(r.periods, c.periods) << c.name;
    }
}

// Awkward ratios: the expansion stops within 32 periods of 32 bits, never inserts more than the extra
// fraction (that would push the ES rate below the file's) and leaves less than a millionth out.
TEST(InsertionPattern, ExpansionStaysBoundedAndClose) {
    const RateRatio plays[] = {{4637, 3228}, {2048, 1701}, {1999999999, 1000000000}, {250, 27}, {3001, 1000}};
    for (const auto& play : plays) {
        auto r = InsertionPattern(play, {4637, 6456}, 188, 188);
        ASSERT_LE(r.periods.size(), orbitrax::kMaxInsertionPeriods);
        long double v = (long double)play.num * 6456, u = (long double)play.den * 4637;
        long double extra = v / u - 1;
        long double sum = r.k;
        for (uint32_t p : r.periods) sum += 1.0L / p;
        EXPECT_LE(double(sum), double(extra) + 1e-15) << play.num << "/" << play.den;
        EXPECT_LT(double(extra - sum), 1e-6) << play.num << "/" << play.den;
    }
    EXPECT_TRUE(FractionEquals(InsertionPattern({19, 12}, {1, 1}, 188, 188), 7, 12));
}

TEST(NullInserter, SpreadsTheExtraPacketsOverTheCount) {
    // k = 1 and 1/3: two nulls after every third packet, one otherwise.
    orbitrax::CNullInserter ins({1, {3}});
    std::vector<uint32_t> got;
    for (int i = 0; i < 6; ++i) got.push_back(ins.NullsAfterPacket());
    EXPECT_EQ(got, (std::vector<uint32_t>{1, 1, 2, 1, 1, 2}));

    // 1/2 + 1/12 over 12 packets: 6 + 1 = 7 extra, and the two periods meeting at 12 carry one over.
    orbitrax::CNullInserter two({0, {2, 12}});
    uint32_t total = 0;
    std::vector<uint32_t> seq;
    for (int i = 0; i < 12; ++i) seq.push_back(two.NullsAfterPacket()), total += seq.back();
    EXPECT_EQ(total, 6u);                   // the 7th is still pending at packet 12...
    EXPECT_EQ(two.NullsAfterPacket(), 1u);  // ...and goes out after packet 13
    two.Reset();
    EXPECT_EQ(two.NullsAfterPacket(), 0u);
}

TEST(NullPacket, TemplateAnd204ParityCopy) {
    std::array<uint8_t, 204> sent{};
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i);
    sent[188] = 0xFF;
    sent[189] = 0xFF;

    std::array<uint8_t, 188> n188{};
    ASSERT_EQ(orbitrax::MakeNullPacket(n188, sent), 0);
    EXPECT_EQ(n188[0], 0x47);
    EXPECT_EQ(n188[1], 0x1F);
    EXPECT_EQ(n188[2], 0xFF);
    EXPECT_EQ(n188[3], 0x10);
    for (size_t i = 4; i < 188; ++i) ASSERT_EQ(n188[i], 0xFF) << i;

    std::array<uint8_t, 204> n204{};
    ASSERT_EQ(orbitrax::MakeNullPacket(n204, sent), 0);
    EXPECT_EQ(n204[188], 0xF9);  // bits 1 and 2 cleared
    EXPECT_EQ(n204[189], 0x0F);  // upper nibble cleared
    for (size_t i = 190; i < 196; ++i) EXPECT_EQ(n204[i], sent[i]) << i;
    for (size_t i = 196; i < 204; ++i) EXPECT_EQ(n204[i], 0xFF) << i;

    std::array<uint8_t, 208> n208{};
    ASSERT_EQ(orbitrax::MakeNullPacket(n208, sent), 0);
    for (size_t i = 4; i < 208; ++i) ASSERT_EQ(n208[i], 0xFF) << i;

    std::array<uint8_t, 209> tooBig{};
    EXPECT_EQ(orbitrax::MakeNullPacket(tooBig, sent), -1);
    // A 204-byte null without a 204-byte packet before it stays all 0xFF.
    ASSERT_EQ(orbitrax::MakeNullPacket(n204, std::span<const uint8_t>(sent.data(), 188)), 0);
    EXPECT_EQ(n204[188], 0xFF);
}

TEST(ChoosePlayClock, TimeBaseAndInsertion) {
    orbitrax::PlayClockInputs in;
    in.play = {2, 1};
    in.defaultRate = {1, 1};

    auto s = orbitrax::ChoosePlayClock(in);
    EXPECT_FALSE(s.insertion);
    EXPECT_EQ(s.timeBase, (RateRatio{2, 1}));

    in.esRateFixed = true;
    s = orbitrax::ChoosePlayClock(in);
    EXPECT_TRUE(s.insertion);
    EXPECT_EQ(s.timeBase, (RateRatio{1, 1}));
    EXPECT_EQ(s.synthRate, (RateRatio{2, 1}));

    in.nonTs = true;
    EXPECT_FALSE(orbitrax::ChoosePlayClock(in).insertion);
    in.nonTs = false;
    in.esRateFixed = false;
    in.isdbTsb = true;
    in.isdbtConvert = true;
    EXPECT_TRUE(orbitrax::ChoosePlayClock(in).insertion);

    in.partialTs = true;
    s = orbitrax::ChoosePlayClock(in);
    EXPECT_TRUE(s.internalReference);
    EXPECT_FALSE(s.insertion);
    EXPECT_EQ(s.synthRate, (RateRatio{200, 27}));
    EXPECT_EQ(s.timeBase, (RateRatio{2, 1}));
}

}  // namespace
