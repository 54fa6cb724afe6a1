/*
 * Checks how numbers are read from command text and how they are written back. The first two tests
 * send table rows through the echo helper: a row holds the input and either the expected answer or
 * an empty answer with an error code and text. The last test skips the text stage and works on
 * NumericDto directly, where the format chosen at construction decides both the printed form and
 * the integer limits.
 */
#include "orbitrax/KestrelSrc/numericdto.h"

#include "orbitrax/KestrelSrc/nondecimaldto.h"
#include "tests/orbitrax/KestrelSrc/DtoCase.h"

using namespace kestrel;
using namespace kestrel::fixture;

TEST(NumericDto, DecimalGrammar)
{
    // One 7 before the point and 254 after it make 255 digits, the largest accepted count; the
    // point is not counted. A later row puts 400 zeros in front and still succeeds, so leading
    // zeros are not counted either.
    const std::string digits255 = "7." + std::string(254, '7');
    // Exponents have two separate limits. 1E32000 passes the exponent check and fails on range
    // (-120), 1E-32000 sinks to zero, and 1E32001 fails as an exponent (-123). 1E000001 also gives
    // -123, so the written length of an exponent matters as well as its value. Of the long inputs,
    // 256 ones (about 1.1E255) fail on digit count, while 400 ones (about 1.1E399, beyond a
    // double) fail on range.
    checkEcho(":TEST:NUMB?", {
        {"1.5E+3", "K8:1.50000000E+03"},
        {"1.5 E 3", "K8:1.50000000E+03"},
        {"1.5 E- 3", "K8:1.50000000E-03"},
        {"1.5e-3 ", "K8:1.50000000E-03"},
        {".5", "K8:5.00000000E-01"},
        {"5.", "K8:5.00000000E+00"},
        {"-0", "K8:0.00000000E+00"},
        {"+000012", "K8:1.20000000E+01"},
        {"0.000", "K8:0.00000000E+00"},
        {"1E-32000", "K8:0.00000000E+00"},
        {std::string(400, '0') + digits255, "K8:7.77777778E+00"},
        {"1 5", "", -120, "Numeric data error,Unrecognized NRf data"},
        {"1.2.3", "", -120, "Numeric data error,Unrecognized NRf data"},
        {"1E5 5", "", -120, "Numeric data error,Unrecognized NRf data"},
        {".", "", -121, "Invalid character in numeric,No digits encountered before or after decimal point"},
        {"-", "", -121, "Invalid character in numeric,No digits encountered before or after decimal point"},
        {"1E", "", -121, "Invalid character in numeric,No digits encountered in expontent"},
        {"1E+", "", -121, "Invalid character in numeric,No digits encountered in expontent"},
        {"1E32000", "", -120, "Numeric data error,Number exceeds device capabilities"},
        {"9.91E37", "", -120, "Numeric data error,Number exceeds device capabilities"},
        {"1E32001", "", -123, "Exponent too large,Exceeds +/-32000"},
        {"1E000001", "", -123, "Exponent too large,Exceeds +/-32000"},
        {"1E-99999", "", -123, "Exponent too large,Exceeds +/-32000"},
        {std::string(256, '1'), "", -124, "Too many digits,Exceeds 255 characters"},
        {"0." + std::string(10, '0') + std::string(256, '1'), "", -124, "Too many digits,Exceeds 255 characters"},
        {std::string(400, '1'), "", -120, "Numeric data error,Number exceeds device capabilities"},
        {"1.5X", "", -121, "Invalid character in numeric,Unexpected input following numeric data"},
        {"1EX", "", -121, "Invalid character in numeric,Unexpected input following numeric data"},
        {"1e5e", "", -121, "Invalid character in numeric,Unexpected input following numeric data"},
    });
}

TEST(NumericDto, KeywordsNonDecimalAndSpecialValues)
{
    // The digit after K tells how the value was given: 8 for a plain number, 0 to 7 for a special
    // one. Typing 9.9E37 gives the same K6 as INFinity. A keyword must be the exact short or long
    // form, so MAXI fails. Non-decimal input keeps its low 32 bits: #HFFFFFFFF gives 4294967295,
    // but #H100000000 gives 0.
    checkEcho(":TEST:NUMB?", {
        {"9.9E37", "K6:9.90000000E+37"},
        {"-9.9E37", "K7:-9.90000000E+37"},
        {"max", "K1:0.00000000E+00"},
        {"MAXimum", "K1:0.00000000E+00"},
        {"min", "K0:0.00000000E+00"},
        {"DEF", "K2:0.00000000E+00"},
        {"up", "K3:0.00000000E+00"},
        {"DOWN", "K4:0.00000000E+00"},
        {"NAN", "K5:9.91000000E+37"},
        {"INFinity", "K6:9.90000000E+37"},
        {"NINFINITY", "K7:-9.90000000E+37"},
        {"MAXI", "", -120, "Numeric data error,Unrecognized numeric character data"},
        {"NINFINITYX", "", -120, "Numeric data error,Unrecognized numeric character data"},
        {"MAX1", "", -121, "Invalid character in numeric,Unexpected input following numeric data"},
        {"#HFF", "K8:2.55000000E+02"},
        {"#hff", "K8:2.55000000E+02"},
        {"#B101", "K8:5.00000000E+00"},
        {"#q17", "K8:1.50000000E+01"},
        {"#HFFFFFFFF", "K8:4.29496730E+09"},
        {"#H100000000", "K8:0.00000000E+00"},
        {"#X1", "", -120, "Numeric data error,Invalid character after number sign"},
        {"#", "", -120, "Numeric data error,Unexpected termination"},
        // '#' followed by anything but a letter is no non-decimal number: it is not numeric data.
        {"#5", "", -104, "Data type error,Unrecognized numeric data"},
        {"# H1", "", -104, "Data type error,Unrecognized numeric data"},
        {"#'1'", "", -104, "Data type error,Unrecognized numeric data"},
        {"#H", "", -120, "Numeric data error,Unexpected termination"},
        {"#B102", "", -121, "Invalid character in numeric,Unexpected input following numeric data"},
        {"'1'", "", -104, "Data type error,Unrecognized numeric data"},
    });
    // This query takes decimal numbers alone, so a keyword or a number sign is a wrong data type
    // (-104), not a malformed number.
    checkEcho(":TEST:NRF?", {
        {"2.5", "2.50000000E+00"},
        {"MAX", "", -104, "Data type error,Unrecognized NRf data"},
        {"#H1", "", -104, "Data type error,Unrecognized NRf data"},
    });
    // The answer keeps the base of the input. Binary is padded to 16 digits, and letters come back
    // in upper case.
    checkEcho(":TEST:NDEC?", {
        {"#b1", "#B0000000000000001"},
        {"#Q777", "#Q777"},
        {"#hbeef", "#HBEEF"},
        {"#B102", "", -121, "Invalid character in numeric,Unexpected input following non-decimal data"},
        {"12", "", -104, "Data type error,Unrecognized non-decimal data"},
        {"#5", "", -104, "Data type error,Unrecognized non-decimal data"},
        {"#X1", "", -120, "Numeric data error,Invalid character after number sign"},
    });
}

TEST(NumericDto, ResponseFormatsAndValueAccess)
{
    struct Row {
        double v;
        int format;
        const char* out;
    };
    // Halves round away from zero, so -2.5 prints as -3. The last value is 2 to the power 32,
    // which needs the 64-bit format.
    for (const Row& r : std::vector<Row>{{32767, FMT_INT, "32767"},
                                         {-2.5, FMT_INT, "-3"},
                                         {19.392658, FMT_FIXED, "19.39265800"},
                                         {19.392658, FMT_EXP, "1.93926580E+01"},
                                         {4294967296.0, FMT_INT64, "4294967296"}}) {
        std::string s;
        ErrorInfo e;
        EXPECT_EQ(NumericDto(r.v, r.format).format(s, e), 0);
        EXPECT_EQ(s, r.out);
    }
    NumericDto exact;
    // The value is 2 to the power 53 plus 1. Going through a double would print a last digit of 2,
    // so the integer has to be kept as it was set.
    exact.setInt64(9007199254740993LL); // not representable as a double
    std::string s;
    ErrorInfo e;
    exact.format(s, e);
    EXPECT_EQ(s, "9007199254740993");

    // A value that does not fit the integer format is an error, not undefined behaviour.
    s.clear();
    EXPECT_EQ(NumericDto(1e12, FMT_INT).format(s, e), -1);
    EXPECT_EQ(e.code, -222);
    int32_t i = 0;
    // 3e9 is above the 32-bit maximum of 2147483647, so the read reports failure.
    EXPECT_FALSE(NumericDto(3e9, FMT_INT).getInt(i, e));
    EXPECT_TRUE(NumericDto(0.5, FMT_INT).getInt(i, e));
    EXPECT_EQ(i, 1);
    int64_t l = 0;
    // The lower half rounds away from zero too: -3000000000.5 becomes -3000000001, which fits 64
    // bits but not 32.
    EXPECT_TRUE(NumericDto(-3e9 - 0.5, FMT_INT).getInt64(l, e));
    EXPECT_EQ(l, -3000000001LL);
}
