/*
 * Checks the entry of an initial PCR as two typed texts, base and extension. The table tests the
 * limits through Check, and the second test follows a value from the instrument into the dialog
 * and back, then has a bad one refused.
 */
#include "orbitrax/dialogs/CPcrInitialDialog.h"

#include <gtest/gtest.h>

#include "orbitrax/dialogs/DialogTexts.h"
#include "tests/orbitrax/app/InstrumentFixture.h"

namespace orbitrax::dialogs {
namespace {

TEST(PcrInitialDialog, BaseAndExtensionLimits) {
    // The base has 33 bits, so 8589934591 (2^33 - 1) is the largest, and the extension runs from 0
    // to 299. The 23-digit base does not fit even 64 bits and must still be refused rather than
    // wrap into range.
    struct Case {
        const char* base;
        const char* ext;
        const char* refusal;
    } cases[] = {
        {.base = "8589934591", .ext = "299", .refusal = nullptr},
        {.base = "8589934592", .ext = "0", .refusal = kPcrBaseOutOfLimits},
        {.base = "0", .ext = "300", .refusal = kPcrExtOutOfLimits},
        {.base = "-1", .ext = "0", .refusal = kPcrBaseOutOfLimits},
        {.base = "99999999999999999999999", .ext = "0", .refusal = kPcrBaseOutOfLimits},
        {.base = "", .ext = "", .refusal = nullptr},  // empty reads 0
        {.base = "0", .ext = "65536", .refusal = kPcrExtOutOfLimits},  // not cut to 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + ":" + c.ext);
        CPcrInitialDialog d(InstrumentSettings{});
        d.TypeBase(c.base);
        d.TypeExt(c.ext);
        const char* refusal = d.Check();
        EXPECT_STREQ(refusal ? refusal : "", c.refusal ? c.refusal : "");
    }
}

TEST(PcrInitialDialog, ShowsTheStoredValueAndOkStoresTheTypedOne) {
    InstrumentFixture f;
    f.inst.SetPcrInitial(12345, 7);
    CPcrInitialDialog d(f.inst.Settings());
    EXPECT_EQ(d.BaseText(), "12345");
    EXPECT_EQ(d.ExtText(), "7");
    d.TypeBase("8589934591");
    d.TypeExt("299");
    ASSERT_TRUE(d.Accept(f.ui));
    ASSERT_EQ(d.Apply(f.inst), 0);
    EXPECT_EQ(f.inst.Settings().m_pcrBase, 8589934591u);
    EXPECT_EQ(f.inst.Settings().m_pcrExt, 299);
    d.TypeExt("300");
    EXPECT_FALSE(d.Accept(f.ui));
    // One message in total: the earlier successful Accept showed none, and this refusal showed its
    // reason.
    EXPECT_EQ(f.ui.Messages(), std::vector<std::string>{kPcrExtOutOfLimits});
}

}  // namespace
}  // namespace orbitrax::dialogs
