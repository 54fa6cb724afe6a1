/*
 * Checks the dialogs' text helpers in both directions: byte counts and seconds turned into display
 * texts, and typed text read back as numbers, by comparing fixed inputs with expected results.
 */
#include "orbitrax/dialogs/DialogFormat.h"

#include <gtest/gtest.h>

namespace orbitrax::dialogs {
namespace {

TEST(DialogFormat, SizeTexts) {
    struct Case {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {1023, "1023 bytes"},
        {1536, "1.50 KB"},
        {1048576, "1.00 MB"},
        {uint64_t(100) << 30, "100 GB"},
        {uint64_t(15) << 40, "15.0 TB"},
        {uint64_t(1) << 50, "1.00 PB"},
    };
    for (const Case& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

TEST(DialogFormat, NumbersAsTheNumericFieldsReadThem) {
    struct Case {
        const char* text;
        int64_t read;
        bool whole;
    } cases[] = {
        {"", 0, true},
        {"42", 42, true},
        {"-7", -7, true},
        {"12ab", 12, false},
        {"-", 0, false},
        {"99999999999999999999", INT64_MAX, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadNumber(c.text), c.read);
        int64_t out = -1;
        // Only the verdict is compared: "12ab" reads as 12 but is not whole, while twenty nines
        // saturate at INT64_MAX and still count as whole.
        EXPECT_EQ(ReadWholeNumber(c.text, out), c.whole);
    }
    EXPECT_EQ(HmsText(3 * 3600 + 4 * 60 + 5), "03:04:05");
    // Hours do not wrap at a day: 360000 seconds give three hour digits.
    EXPECT_EQ(HmsText(100 * 3600), "100:00:00");
}

}  // namespace
}  // namespace orbitrax::dialogs
