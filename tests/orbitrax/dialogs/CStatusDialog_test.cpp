/*
 * Builds status dialogs from a BoardVersions that changes between steps, and checks how the option
 * board decides the model name, the module name and the form of the version numbers.
 */
#include "orbitrax/dialogs/CStatusDialog.h"

#include <gtest/gtest.h>

namespace orbitrax::dialogs {
namespace {

TEST(StatusDialog, ModelAndRowsByOptionBoard) {
    BoardVersions v;
    v.mainHardware = 3;
    v.mainCode = 12;
    CStatusDialog none(v);
    EXPECT_STREQ(none.Model(), "ZR5000");
    EXPECT_EQ(none.MainRow().module, "Main");
    EXPECT_EQ(none.MainRow().hardware, "03");
    EXPECT_EQ(none.MainRow().code, "12");
    EXPECT_EQ(none.OptionRow().module, "(None)");
    EXPECT_EQ(none.OptionRow().hardware, "00");
    EXPECT_EQ(none.OptionRow().code, "00");

    v.option = OptionBoard::Asi;
    v.optionHardware = 1;
    v.optionCode = 5;
    const CStatusDialog asi(v);
    EXPECT_EQ(asi.OptionRow().module, "ASI");
    EXPECT_EQ(asi.OptionRow().code, "05");
    EXPECT_FALSE(asi.WideCode());

    v.option = OptionBoard::IsdbtModulator;
    // The shown hardware version is 07: the upper digit A of the register value is dropped.
    v.modulatorRegister1044 = 0xA7;
    // The modulator has a code version of four parts, joined by commas with two digits each, and
    // WideCode reports this longer form.
    v.modulatorCode = {1, 22, 3, 40};
    const CStatusDialog modulator(v);
    EXPECT_STREQ(modulator.Model(), "ZM5100");
    EXPECT_EQ(modulator.OptionRow().hardware, "07");
    EXPECT_EQ(modulator.OptionRow().code, "01,22,03,40");
    EXPECT_TRUE(modulator.WideCode());
}

}  // namespace
}  // namespace orbitrax::dialogs
