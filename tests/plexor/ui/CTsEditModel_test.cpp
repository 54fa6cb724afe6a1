/*
 * Exercises the model behind the TS editor without any window. A probed file is handed over with
 * TakeFile, which sets default layers, then edits adjust modes, slots and rate against each other.
 * Accept checks the result and reports through the ui, and Apply writes it into a TS element. Slot
 * counts are tied to the limit from the setup and to the group size of the chosen mode, so the
 * order of edits affects the outcome.
 */
#include "plexor/ui/CTsEditModel.h"

#include <gtest/gtest.h>

#include "plexor/core/PlexorMessages.h"
#include "plexor/ui/PlexorUiTexts.h"
#include "tests/plexor/core/PlexorTestSupport.h"

namespace plexor::ui {
namespace {

using plexor::test::ScriptedUi;

// The file facts are made up, so no file has to exist under the path. The limit is the number of
// slots the TS may take, and lqPids decides whether the file gets a second layer by default.
CTsEditModel NewModel(int32_t mode = kModeMux, uint32_t limit = 48, bool lqPids = false) {
    CTsEditModel::Setup s;
    s.docMode = mode;
    s.slotLimit = limit;
    CTsEditModel m(CTsElement{}, s);
    TsFileFacts f;
    f.fileSize = 188 * 1000;
    f.packetSize = 188;
    f.tsId = 0x4010;
    // Rates are fractions of 27 Mbps: 27 * 629 / 1800 = 9.435, which is 8 times 1.179375.
    f.rate = RateFraction{629, 1800};  // 8 slots' worth
    if (lqPids) f.lqPids = {0x0, 0x1, 0x10, 0x110};
    f.pcrRefs.push_back(CPcrObject{0x101, 3, 99, 0});
    m.TakeFile("/in/a.trp", f);
    return m;
}

TEST(TsEditModel, AFileBringsDefaultLayers) {
    CTsEditModel plain = NewModel(kModeMux, 30);
    EXPECT_EQ(plain.HqIndex(), CTsEditModel::IndexOf(kTc8psk));
    EXPECT_EQ(plain.HqSlots(), 30u);
    EXPECT_FALSE(plain.LqEnabled());
    EXPECT_EQ(plain.TsIdText(), "4010");
    EXPECT_EQ(plain.RateText(), "9.435000");

    CTsEditModel split = NewModel(kModeMux, 30, true);
    EXPECT_EQ(split.LqIndex(), CTsEditModel::IndexOf(kBpsk));
    EXPECT_EQ(split.LqSlots(), 4u);
    EXPECT_EQ(split.HqSlots(), 26u);
    // The 4 BPSK slots carry as much as one TC8PSK slot, so 26 + 1 = 27 effective slots, and 27 *
    // 1.179375 = 31.843125.
    EXPECT_EQ(split.EffectiveText(), "Effective Slots : 27  ( 31.843125 Mbps )");
    EXPECT_FALSE(split.PathFixed());
}

TEST(TsEditModel, SlotsFollowTheGroupsOfTheirModes) {
    CTsEditModel m = NewModel(kModeMux, 20);
    m.ChooseHqMode(CTsEditModel::IndexOf(kQpsk34));  // groups of 4
    EXPECT_EQ(m.HqSlots(), 20u);
    // Rounding goes down to whole groups: 7 holds one group of 4.
    m.SetHqSlots(7);
    EXPECT_EQ(m.HqSlots(), 4u);
    m.SetHqSlots(99);  // capped at the limit, then rounded
    EXPECT_EQ(m.HqSlots(), 20u);
    // Choosing an LQ mode leaves the HQ slots alone, so the sum is 26 for now, above the limit of
    // 20. The next choice of an HQ mode fits HQ into the remaining 14, which hold one group of 8.
    m.ChooseLqMode(CTsEditModel::IndexOf(kQpsk56));
    EXPECT_EQ(m.LqSlots(), 6u);  // one group
    m.ChooseHqMode(CTsEditModel::IndexOf(kQpsk78));  // groups of 8 in 20 - 6
    EXPECT_EQ(m.HqSlots(), 8u);
    m.ChooseHqMode(CTsEditModel::IndexOf(kTc8psk));
    EXPECT_EQ(m.HqSlots(), 14u);
    m.ChooseLqMode(CTsEditModel::IndexOf(kTc8psk));  // TC8PSK keeps what was there
    EXPECT_EQ(m.LqSlots(), 6u);
    m.ChooseLqMode(-1);
    EXPECT_FALSE(m.LqEnabled());
    EXPECT_EQ(m.LqSlots(), 0u);
    EXPECT_EQ(CTsEditModel::Group(CTsEditModel::IndexOf(kBpsk)), 4u);
    EXPECT_STREQ(CTsEditModel::ListText(CTsEditModel::IndexOf(kQpsk12)), " QPSK(1/2)");
}

TEST(TsEditModel, RateAsDecimalAndAsFraction) {
    CTsEditModel m = NewModel();
    ScriptedUi ui;
    ASSERT_TRUE(m.SetRateText("14.152500"));
    // 14.1525 / 27 in lowest terms.
    EXPECT_EQ(m.RateNum(), 629u);
    EXPECT_EQ(m.RateDen(), 1200u);
    // A text that is no number is refused and the previous rate stays.
    EXPECT_FALSE(m.SetRateText("abc"));
    EXPECT_EQ(m.RateNum(), 629u);
    // Fractions are reduced when they are stored: 10/20 becomes 1/2, or 13.5 Mbps.
    ASSERT_TRUE(m.SetFraction(10, 20, ui));
    EXPECT_EQ(m.RateNum(), 1u);
    EXPECT_EQ(m.RateDen(), 2u);
    EXPECT_EQ(m.RateText(), "13.500000");
    EXPECT_FALSE(m.SetFraction(3, 0, ui));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kDivideByZero});
    EXPECT_EQ(m.RateDen(), 2u);
}

// Each case expects exactly one message or none, so the first failing check has to end the
// sequence.
TEST(TsEditModel, OkChecksInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(CTsEditModel&)> edit;
        int32_t mode;
        const char* message;  // nullptr: accepted
    };
    const Case cases[] = {
        {"as probed", [](CTsEditModel&) {}, kModeMux, nullptr},
        {"no HQ slots", [](CTsEditModel& m) { m.SetHqSlots(0); }, kModeMux, kSlotsInvalid},
        {"LQ chosen without slots",
         [](CTsEditModel& m) {
             // TC8PSK keeps the slot count it finds, here 0. Both layers now also have the same
             // mode, yet the slot message is expected, so the slots are checked before the modes
             // are compared.
             m.ChooseLqMode(CTsEditModel::IndexOf(kTc8psk));
             m.SetHqSlots(8);
         },
         kModeMux, kSlotsInvalid},
        {"over the limit",
         [](CTsEditModel& m) {
             // HQ keeps its 20 slots when BPSK brings its group of 4, which makes 24 against a
             // limit of 20.
             m.SetHqSlots(20);
             m.ChooseLqMode(CTsEditModel::IndexOf(kBpsk));
         },
         kModeMux, "A number of Contract Slots is over the limit : 20"},
        {"LQ like HQ",
         [](CTsEditModel& m) {
             // 8 + 4 slots stay within the limit, so the equal modes are what gets refused.
             m.SetHqSlots(8);
             m.ChooseLqMode(CTsEditModel::IndexOf(kTc8psk));
             m.SetLqSlots(4);
         },
         kModeMux, kLqSameAsHq},
        {"rate over the capacity",
         [](CTsEditModel& m) { m.SetHqSlots(7); },  // 7 slots carry 8.255625 Mbps
         kModeMux, kRateOverEffective},
        {"at the capacity", [](CTsEditModel& m) { m.SetHqSlots(8); }, kModeMux, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTsEditModel m = NewModel(c.mode, 20);
        c.edit(m);
        ScriptedUi ui;
        EXPECT_EQ(m.Accept(ui), c.message == nullptr);
        EXPECT_EQ(ui.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    CTsEditModel::Setup s;
    CTsEditModel noFile(CTsElement{}, s);
    ScriptedUi ui;
    EXPECT_FALSE(noFile.Accept(ui));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{msg::kSelectATsFile});
}

TEST(TsEditModel, OkStoresEveryFieldAndTheDuration) {
    CTsEditModel m = NewModel(kModeSTmcc, 48, true);
    m.ChooseHqMode(CTsEditModel::IndexOf(kQpsk34));
    m.SetHqSlots(8);
    // Above the 16-bit range, so it is capped at 65535; the duration below is computed with the
    // capped value.
    m.SetDelay(70000);
    m.SetTsId(0x1234);
    CTsElement ts;
    // Accept is not called first: Apply stores what the model holds without running the checks.
    m.Apply(ts);
    EXPECT_EQ(ts.m_kind, kModeSTmcc);
    EXPECT_EQ(ts.m_path, "/in/a.trp");
    EXPECT_EQ(ts.m_layer[0].m_mode, kQpsk34);
    EXPECT_EQ(ts.m_layer[0].m_slots, 8u);
    EXPECT_EQ(ts.m_layer[1].m_mode, kBpsk);
    EXPECT_EQ(ts.m_layer[1].m_slots, 4u);
    EXPECT_EQ(ts.m_contractSlots, 12);
    EXPECT_EQ(ts.m_initialDelay, 65535u);
    EXPECT_EQ(ts.m_tsId, 0x1234);
    EXPECT_EQ(ts.m_lqPids.size(), 4u);
    ASSERT_EQ(ts.m_pcrRefs.size(), 1u);
    // The PCR references receive the contract slots of the whole TS, 8 + 4, and not those of one
    // layer.
    EXPECT_EQ(ts.m_pcrRefs[0].m_slots, 12u);
    EXPECT_EQ(ts.m_packetSize, 188);
    EXPECT_EQ(ts.m_fileSize, 188000u);
    EXPECT_EQ(ts.m_duration, TsDurationSuperFrames(188000, 0, 65535, 188, 629, 1800));

    // An S-TMCC input keeps its layers read-only, and shows its rate alone.
    CTsEditModel::Setup s;
    s.docMode = kModeMuxSTmcc;
    CTsEditModel st(CTsElement{}, s);
    TsFileFacts f;
    // The layers come from the file here instead of from defaults; 10 slots at 1.179375 Mbps give
    // the rate shown.
    f.layers[0] = CTsLayer{kTc8psk, 10};
    f.layers[1] = CTsLayer{kModeUnused, 0};
    f.contractSlots = 10;
    st.TakeFile("/in/s.trp", f);
    EXPECT_TRUE(st.LayersFixed());
    EXPECT_FALSE(st.DelayEnabled());
    EXPECT_EQ(st.EffectiveText(), "( 11.793750 Mbps )");
}

}  // namespace
}  // namespace plexor::ui
