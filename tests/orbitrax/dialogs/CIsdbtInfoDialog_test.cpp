/*
 * Feeds raw ISDB-T codes into an IsdbtInfo and checks the padded strings that the dialog derives
 * from them, for the opening tab, for tab 1 and for the sound broadcast wording.
 */
#include "orbitrax/dialogs/CIsdbtInfoDialog.h"

#include <gtest/gtest.h>

namespace orbitrax::dialogs {
namespace {

using orbitrax::analysis::IsdbtInfo;

TEST(IsdbtInfoDialog, ShowsTheConfigurationOfTheChosenTab) {
    IsdbtInfo info;
    info.current.mode = 2;
    info.current.guardInterval = 2;
    info.current.partialReception = 1;
    info.current.layers[0] = {.modulation = 1, .codingRate = 1, .interleaving = 3, .segments = 1};
    info.current.layers[1] = {.modulation = 3, .codingRate = 2, .interleaving = 2, .segments = 12};
    // Codes 7, 7, 7 and 15 each come out as a dash, so Row(2) keeps its place and its letter.
    info.current.layers[2] = {.modulation = 7, .codingRate = 7, .interleaving = 7, .segments = 15};
    CIsdbtInfoDialog d(info);
    EXPECT_EQ(d.ModeText(), "2");
    EXPECT_EQ(d.GuardText(), "1/8");
    EXPECT_EQ(d.PartialLabel(), "Partial Reception:");
    EXPECT_EQ(d.PartialText(), "Yes");
    // The leading blanks are part of the expected text. In mode 2, interleaving code 3 reads 8 and
    // code 2, in the next row, reads 4.
    EXPECT_EQ(d.Row(0), (std::array<std::string, 5>{"    A", "   QPSK", "       2/3", "       1", "         8"}));
    EXPECT_EQ(d.Row(1), (std::array<std::string, 5>{"    B", "   64QAM", "       3/4", "      12", "         4"}));
    EXPECT_EQ(d.Row(2), (std::array<std::string, 5>{"    C", "    -", " -", "       -", "         -"}));
    d.SetTab(1);  // the next configuration is all zero
    EXPECT_EQ(d.ModeText(), "-");
    EXPECT_EQ(d.GuardText(), "1/32");
    EXPECT_EQ(d.PartialText(), "No");
    EXPECT_EQ(d.Row(0)[4], "         -");
}

TEST(IsdbtInfoDialog, ASoundBroadcastShowsDigitalRadio) {
    IsdbtInfo info;
    info.tmccIdentifier = 3;
    CIsdbtInfoDialog d(info);
    EXPECT_EQ(d.PartialLabel(), "Digital Radio");
    EXPECT_EQ(d.PartialText(), "1 Seg.");
    // A new dialog is built after this change, so the check does not depend on what d keeps of
    // info.
    info.current.partialReception = 1;
    EXPECT_EQ(CIsdbtInfoDialog(info).PartialText(), "3 Seg.");
}

}  // namespace
}  // namespace orbitrax::dialogs
