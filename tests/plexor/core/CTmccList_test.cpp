/*
 * Exercises the configuration list without touching any file: TS entries are built in memory,
 * added to the last configuration, and the results read back through its active TS, durations and
 * lanes. Lanes belong to the list and span configurations, so a TS that outlasts one configuration
 * is still found in the next. Adding applies some limits at once, and a separate check covers what
 * adding lets through. Refusals are read from the scripted UI, and several tests compare the model
 * before and after to show that a refused step changed nothing.
 */
#include "plexor/core/CTmccList.h"

#include <gtest/gtest.h>

#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"
#include "tests/plexor/core/PlexorTestSupport.h"

namespace plexor {
namespace {

using test::ScriptedUi;

// Sets the duration directly in super-frames instead of deriving it from file size and rate, so
// tests can pick where a TS ends. The contract covers both layers, and the path is made up and
// never opened here.
CTsElement Ts(uint16_t id, int32_t hqMode, uint32_t hq, int32_t lqMode = kModeUnused, uint32_t lq = 0,
              uint32_t duration = 20) {
    CTsElement ts;
    ts.m_path = "/x/ts" + std::to_string(id) + ".trp";
    ts.m_tsId = id;
    ts.m_layer[0] = CTsLayer{hqMode, hq};
    ts.m_layer[1] = CTsLayer{lqMode, lq};
    ts.m_contractSlots = static_cast<uint16_t>(hq + lq);
    ts.m_duration = duration;
    return ts;
}

// Lane occupancy as a compact picture for comparisons.
std::vector<size_t> LaneCounts(const CTmccList& list) {
    std::vector<size_t> v;
    // Counts what is stored in a lane over the whole time line, not just the TS active in the last
    // configuration, so leftovers of a refused or removed TS show up.
    for (int i = 0; i < kLanes; ++i) v.push_back(list.Lanes().Lane(i).Count());
    return v;
}

class TmccListTest : public ::testing::Test {
protected:
    // AddTs works on the last configuration, so the list needs one before a test starts.
    void SetUp() override { list.AddTmcc(CTmccElement{}); }
    // Looks the configuration up on each call, so it follows the list when a test appends or
    // removes one.
    CTmccElement& Last() { return *list.Last(); }
    CTmccList list;
    ScriptedUi ui;
};

TEST_F(TmccListTest, AddingPlacesTsInLowestFreeLaneAndDerivesDuration) {
    ASSERT_EQ(list.AddTs(Ts(1, kTc8psk, 10, kModeUnused, 0, 30), ui), kOk);
    CTsElement s4 = Ts(2, kQpsk34, 8, kModeUnused, 0, 50);
    s4.m_kind = kModeMuxSTmcc;
    s4.m_switchOn = 1;
    s4.m_start = 99;  // takes the configuration's start whatever it said
    ASSERT_EQ(list.AddTs(s4, ui), kOk);
    EXPECT_EQ(Last().ActiveCount(), 2);
    EXPECT_EQ(Last().ActiveTs(1)->m_tsId, 2);
    EXPECT_EQ(Last().ActiveTs(1)->m_start, 0u);
    EXPECT_EQ(Last().UsedSlots(), 18u);
    // The configuration lasts as long as its longest TS, here 50 and not 30. Once that TS is
    // removed below, the duration falls back to 30.
    EXPECT_EQ(Last().Duration(), 50u);
    EXPECT_EQ(Last().m_switchOn, 1u);  // an S-TMCC input brings its switch-on signal
    uint32_t limit = 0;
    ASSERT_EQ(list.CanAddTs(ui, limit), kOk);
    // The limit is the number of free slots, 48 - 10 - 8 = 30; that TS 1 also lasts 30 is a
    // coincidence.
    EXPECT_EQ(limit, 30u);
    EXPECT_TRUE(ui.boxes.empty());

    // Removing one TS derives the duration again.
    ASSERT_EQ(list.RemoveTs(Last().ActiveTs(1)), kOk);
    EXPECT_EQ(Last().Duration(), 30u);
}

TEST_F(TmccListTest, LimitsRefuseAndLeaveTheModelAsItWas) {
    // Seven TS on four modes, 4 slots each.
    const int32_t modes[] = {kTc8psk, kQpsk34, kQpsk12, kBpsk};
    // The modes repeat after four, so seven TS use four modes and 7 * 4 = 28 slots.
    for (uint16_t i = 0; i < 7; ++i) ASSERT_EQ(list.AddTs(Ts(i, modes[i % 4], 4), ui), kOk);
    const auto before = LaneCounts(list);

    // The eighth must fill the frame.
    EXPECT_EQ(list.AddTs(Ts(8, kTc8psk, 4), ui), kErrRefused);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].first, BoxKind::Information);
    EXPECT_EQ(ui.boxes[0].second, msg::kTsLimitSlotsNot48);
    EXPECT_EQ(LaneCounts(list), before);

    // ... and once it does, it gets in even on a fifth mode; the check before a run catches that.
    ASSERT_EQ(list.AddTs(Ts(8, kQpsk78, 20), ui), kOk);
    EXPECT_EQ(Last().ActiveCount(), 8);
    EXPECT_EQ(Last().UsedSlots(), 48u);
    uint32_t limit = 0;
    EXPECT_EQ(list.CanAddTs(ui, limit), kErrRefused);
    EXPECT_EQ(ui.boxes.back().second, msg::kTsLimit);
    EXPECT_EQ(list.CheckTmcc(Last(), ui), kErrRefused);
    EXPECT_EQ(ui.boxes.back().first, BoxKind::Error);
    EXPECT_EQ(ui.boxes.back().second, msg::kModeExceeded);
}

TEST_F(TmccListTest, FifthModeAndFullFrameRefusedWhenAdding) {
    ASSERT_EQ(list.AddTs(Ts(1, kTc8psk, 4), ui), kOk);
    // Both layers count towards the modes: this TS brings two, so together with the first and
    // third there are four in use after only three TS.
    ASSERT_EQ(list.AddTs(Ts(2, kQpsk34, 4, kBpsk, 4), ui), kOk);
    ASSERT_EQ(list.AddTs(Ts(3, kQpsk12, 2), ui), kOk);
    EXPECT_EQ(list.AddTs(Ts(4, kQpsk56, 6), ui), kErrRefused);
    EXPECT_EQ(ui.boxes.back().second, msg::kModeExceeded);
    EXPECT_EQ(Last().ActiveCount(), 3);
    // A mode already in use is no new mode.
    EXPECT_EQ(list.AddTs(Ts(4, kQpsk12, 34), ui), kOk);
    uint32_t limit = 0;
    EXPECT_EQ(list.CanAddTs(ui, limit), kErrRefused);
    EXPECT_EQ(ui.boxes.back().second, msg::kSlotLimit);
}

TEST_F(TmccListTest, CheckingAConfiguration) {
    struct Case {
        const char* name;
        std::vector<CTsElement> ts;
        const char* message;  // nullptr: accepted
    };
    // A dummy uses TC8PSK, so the outcome depends on whether that mode is in use and whether slots
    // are left over. The first case has 16 + 10 + 8 + 6 = 40 slots and would need a fifth mode;
    // the third raises the first TS to 24, reaches 48 and needs no dummy. The last has three
    // modes, which leaves room for one more.
    const Case cases[] = {
        {"four modes, no TC8PSK, 40 slots: a dummy would be a fifth mode",
         {Ts(1, kQpsk34, 16), Ts(2, kQpsk12, 10), Ts(3, kBpsk, 8), Ts(4, kQpsk23, 6)},
         msg::kModeReachedSlotsNot48},
        {"four modes with TC8PSK, 40 slots",
         {Ts(1, kTc8psk, 16), Ts(2, kQpsk12, 10), Ts(3, kBpsk, 8), Ts(4, kQpsk23, 6)},
         nullptr},
        {"four modes, no TC8PSK, 48 slots",
         {Ts(1, kQpsk34, 24), Ts(2, kQpsk12, 10), Ts(3, kBpsk, 8), Ts(4, kQpsk23, 6)},
         nullptr},
        {"three modes, 20 slots", {Ts(1, kQpsk34, 8), Ts(2, kQpsk12, 6, kBpsk, 4), Ts(3, kBpsk, 2)}, nullptr},
    };
    for (const auto& c : cases) {
        // A new list and UI per case, so that modes, slots and messages do not carry over from the
        // previous one.
        CTmccList l;
        l.AddTmcc(CTmccElement{});
        ScriptedUi u;
        for (const auto& ts : c.ts) ASSERT_EQ(l.AddTs(ts, u), kOk) << c.name;
        const int rc = l.CheckTmcc(*l.Last(), u);
        if (c.message) {
            EXPECT_EQ(rc, kErrRefused) << c.name;
            ASSERT_EQ(u.boxes.size(), 1u) << c.name;
            EXPECT_EQ(u.boxes[0].second, c.message) << c.name;
        } else {
            EXPECT_EQ(rc, kOk) << c.name;
            EXPECT_TRUE(u.boxes.empty()) << c.name;
        }
    }
}

TEST_F(TmccListTest, DummyFillingTwiceEnlargesTheSameDummy) {
    ASSERT_EQ(list.AddTs(Ts(1, kTc8psk, 30), ui), kOk);
    ASSERT_EQ(list.AddTs(Ts(2, kQpsk12, 10), ui), kOk);

    ui.answer = false;
    // Declining returns the cancel code and adds nothing, but the question has been recorded,
    // which is why two are counted after the next call.
    EXPECT_EQ(list.FillDummy(ui), kErrCancelled);
    EXPECT_EQ(Last().ActiveCount(), 2);

    ui.answer = true;
    ASSERT_EQ(list.FillDummy(ui, 0xFFFE), kOk);
    ASSERT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(ui.questions[1], msg::kFillDummyQuestion);
    const CTsElement* dummy = Last().ActiveTs(2);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->m_path, "<Dummy>");
    EXPECT_TRUE(dummy->IsDummy());
    EXPECT_EQ(dummy->m_tsId, 0xFFFE);
    EXPECT_EQ(dummy->m_contractSlots, 8);
    EXPECT_EQ(dummy->m_layer[0].m_mode, kTc8psk);
    EXPECT_EQ(dummy->m_layer[1].m_mode, kModeUnused);
    // One super-frame of the dummy: 8 slots * 8 frames * 204 bytes = 13056, where 1632 is 8 * 204.
    EXPECT_EQ(dummy->m_fileSize, 8u * 1632);
    EXPECT_EQ(dummy->m_duration, 1u);
    // Its rate is its capacity: 8 slots = 9.435 Mbps = 27 * 629 / 1800.
    EXPECT_EQ(dummy->m_rateNum, 629u);
    EXPECT_EQ(dummy->m_rateDen, 1800u);
    EXPECT_EQ(Last().UsedSlots(), 48u);

    // Full: nothing to ask.
    EXPECT_EQ(list.FillDummy(ui), kOk);
    EXPECT_EQ(ui.questions.size(), 2u);

    ASSERT_EQ(list.RemoveTs(Last().ActiveTs(1)), kOk);
    // Removing TS 2 frees 10 slots, and the dummy grows from 8 to 18 instead of a second one being
    // added.
    ASSERT_EQ(list.FillDummy(ui), kOk);
    EXPECT_EQ(Last().ActiveCount(), 2);
    // The index is a lane number and not a rank among the active TS: lane 1 is empty now, two TS
    // are active, and the dummy is still number 2. Its address has to stay the same too, since the
    // checks below use the old pointer.
    EXPECT_EQ(Last().ActiveTs(2), dummy);
    EXPECT_EQ(dummy->m_contractSlots, 18);
    EXPECT_EQ(dummy->m_layer[0].m_slots, 18u);
    EXPECT_EQ(Last().UsedSlots(), 48u);
}

TEST_F(TmccListTest, NewConfigurationAfterATsWrapsTheOrderOfChange) {
    // The order of change has five bits, so 31 is the largest value and the next configuration
    // gets 0.
    Last().m_order = 31;
    ASSERT_EQ(list.AddTs(Ts(1, kTc8psk, 20, kModeUnused, 0, 40), ui), kOk);
    ASSERT_EQ(list.AddTs(Ts(2, kTc8psk, 28, kModeUnused, 0, 25), ui), kOk);
    ASSERT_EQ(list.AddTmccAfterTs(1, CTmccElement{}, ui), kOk);
    ASSERT_EQ(list.Count(), 2);
    // The first configuration had lasted 40, the length of TS 1; it is cut to 25, where TS 2 ends
    // and the new one begins.
    EXPECT_EQ(list.At(0).m_duration, 25u);
    EXPECT_EQ(list.At(1).m_start, 25u);
    EXPECT_EQ(list.At(1).m_order, 0);
    // TS 1 still runs in the new configuration; TS 2 has ended.
    EXPECT_EQ(list.At(1).ActiveCount(), 1);
    // Lane 5 holds no TS whose end could give a start, so the call fails without adding a
    // configuration.
    EXPECT_EQ(list.AddTmccAfterTs(5, CTmccElement{}, ui), kErrBadArgument);

    // Removing the last configuration takes the TS that start with it, not those before.
    ASSERT_EQ(list.AddTs(Ts(3, kTc8psk, 8), ui), kOk);
    // TS 2 has ended, so lane 1 is the lowest free one again and TS 3 follows it there. Removing
    // the configuration takes TS 3 out and leaves TS 2.
    EXPECT_EQ(list.Lanes().Lane(1).Count(), 2u);
    ASSERT_EQ(list.RemoveLastTmcc(), kOk);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(LaneCounts(list), (std::vector<size_t>{1, 1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(TmccListTest, SlotAllocationWalksModesAndLanes) {
    ASSERT_EQ(list.AddTs(Ts(0x10, kTc8psk, 12), ui), kOk);
    ASSERT_EQ(list.AddTs(Ts(0x11, kQpsk34, 8, kBpsk, 4), ui), kOk);
    ASSERT_EQ(list.AddTs(Ts(0x12, kQpsk12, 6), ui), kOk);
    CSlotAllocation a;
    ASSERT_EQ(Last().Allocate(a), kOk);
    // Unassigned slots count as TC8PSK: the TS use 12 + 8 + 4 + 6 = 30, the 18 left over join the
    // first entry, and 12 + 18 makes 30.
    const ModeEntry expected[] = {{kTc8psk, 30}, {kQpsk34, 8}, {kQpsk12, 6}, {kBpsk, 4}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.modes[i].code, expected[i].code) << i;
        EXPECT_EQ(a.modes[i].slots, expected[i].slots) << i;
    }
    // TC8PSK TS, then the 18 unassigned slots (relative number 3 = count of TS), then QPSK(3/4) HQ,
    // QPSK(1/2), and the BPSK LQ layer last.
    std::string rel, lanes, layers;
    for (int k = 0; k < kSlotsPerFrame; ++k) {
        rel += char('0' + a.relTs[k]);
        lanes += a.lane[k] < 0 ? '-' : char('0' + a.lane[k]);
        layers += char('0' + a.layer[k]);
    }
    // TS 0x11 is not in one piece: its high-quality layer has slots 30 to 37 and its low-quality
    // layer slots 44 to 47, because slots are ordered by mode first.
    EXPECT_EQ(rel, "000000000000333333333333333333111111112222221111");
    EXPECT_EQ(lanes, "000000000000------------------111111112222221111");
    EXPECT_EQ(layers, "000000000000000000000000000000000000000000001111");
    EXPECT_EQ(a.tsIds[0], 0x10);
    EXPECT_EQ(a.tsIds[1], 0x11);
    EXPECT_EQ(a.tsIds[2], 0x12);
    // Relative number 3 belongs to the unassigned slots, so its entry holds 0xFFFF instead of a
    // real TS ID.
    EXPECT_EQ(a.tsIds[3], 0xFFFF);
    EXPECT_EQ(Last().m_modeTally[kBpsk], 4);

    // More slots than a frame: the allocation fails instead of writing past slot 47.
    CTmccList over;
    over.AddTmcc(CTmccElement{});
    // Appends straight to the lanes, since AddTs would not let 60 slots into a frame.
    over.Lanes().Lane(0).Append(Ts(1, kTc8psk, 30));
    over.Lanes().Lane(1).Append(Ts(2, kTc8psk, 30));
    EXPECT_EQ(over.Last()->Allocate(a), kErrAllocation);
}

TEST_F(TmccListTest, CopyKeepsItsOwnLanes) {
    ASSERT_EQ(list.AddTs(Ts(1, kTc8psk, 12), ui), kOk);
    CTmccList copy;
    ASSERT_EQ(CTmccList::Copy(list, copy, ui), kOk);
    ASSERT_EQ(copy.AddTs(Ts(2, kTc8psk, 12), ui), kOk);
    EXPECT_EQ(copy.Last()->ActiveCount(), 2);
    EXPECT_EQ(Last().ActiveCount(), 1);
    // A configuration finds its TS through this pointer. If the copy still pointed at the
    // original's lanes, changes to one list would show in the other, and the pointer would dangle
    // once the original was gone.
    EXPECT_EQ(copy.Last()->m_tsArray, &copy.Lanes());
}

}  // namespace
}  // namespace plexor
