/*
 * Checks that settings survive being turned into registry text and read back. One group works on
 * CPrivateSetting alone, parsing text into six numbers and formatting them again. The other gives
 * a platform::Registry a temporary directory of its own, so that a run starts with no stored
 * values, then writes through one CRegistrySettings and reads through a second, whose values can
 * match only by way of the registry.
 */
#include "orbitrax/app/CRegistrySettings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Registry.h"

namespace {

struct PrivateCase {
    const char* text;
    CPrivateSetting expected;
};

void ExpectSame(const CPrivateSetting& got, const CPrivateSetting& want, const char* text) {
    EXPECT_EQ(got.m_toolbarVisible, want.m_toolbarVisible) << text;
    EXPECT_EQ(got.m_statusBarVisible, want.m_statusBarVisible) << text;
    EXPECT_EQ(got.m_fileListStyle, want.m_fileListStyle) << text;
    EXPECT_EQ(got.m_nameWidth, want.m_nameWidth) << text;
    EXPECT_EQ(got.m_sizeWidth, want.m_sizeWidth) << text;
    EXPECT_EQ(got.m_dateWidth, want.m_dateWidth) << text;
}

}  // namespace

TEST(PrivateSetting, ReadsAsFarAsTheNumbersGoAndZeroWidthsTakeTheirDefaults) {
    const PrivateCase cases[] = {
        {"0, 1, 3, 0, 0, 0", {0, 1, 3, 260, 210, 155}},
        {"0, 1, 3, 0, 0, 0,", {0, 1, 3, 260, 210, 155}},
        {"1, 0, -2, 300, 100, 90,", {1, 0, -2, 300, 100, 90}},
        {"0, 0", {0, 0, 1, 260, 210, 155}},  // the rest keep their values
        {"0,0,2,10,20,30", {0, 0, 2, 10, 20, 30}},
        {"junk", {1, 1, 1, 260, 210, 155}},
        {"1; 0; 2", {1, 1, 1, 260, 210, 155}},  // stops at the first separator that does not match
    };
    for (const auto& c : cases) {
        // A new object for each case starts from the defaults 1, 1, 1, 260, 210, 155, so a number
        // the text never reaches keeps its default: "0, 0" changes the first two and leaves the
        // third at 1.
        CPrivateSetting p;
        p.Parse(c.text);
        ExpectSame(p, c.expected, c.text);
    }
}

TEST(PrivateSetting, IsWrittenWithTheTrailingCommaAndReadBackTheSame) {
    CPrivateSetting p{0, 1, -3, 300, 0, 155};
    EXPECT_EQ(p.Format(), "0, 1, -3, 300, 0, 155,");
    CPrivateSetting back;
    back.Parse(p.Format());
    // The trip is not an identity for a zero width: Format writes the 0 as it stands, and Parse
    // turns it into the default 210.
    ExpectSame(back, CPrivateSetting{0, 1, -3, 300, 210, 155}, "round trip");
}

TEST(RegistrySettings, AbsentValuesGiveTheDefaultsAndWrittenOnesComeBack) {
    char tmpl[] = "/tmp/regsettings_test.XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    platform::Registry registry(kRegistryCompany, kRegistryProgram, dir);

    CRegistrySettings s;
    // Values other than the defaults go in first, so that Read has to put the defaults back and
    // not just leave the object alone.
    s.m_socketPort = 1;
    s.m_private.m_toolbarVisible = 0;
    s.Read(registry);
    EXPECT_EQ(s.m_socketPort, 49152);
    EXPECT_EQ(s.m_txTerm, 2);
    EXPECT_EQ(s.m_rxTerm, 0);
    ExpectSame(s.m_private, CPrivateSetting{}, "absent");

    s.m_socketPort = 5025;
    s.m_txTerm = 3;
    s.m_rxTerm = 1;
    s.m_private = CPrivateSetting{0, 1, 2, 250, 200, 150};
    ASSERT_EQ(s.Write(registry), 0);
    EXPECT_EQ(registry.GetProfileString("Settings", "PrivateSetting"), "0, 1, 2, 250, 200, 150,");
    EXPECT_EQ(registry.GetProfileString("Settings", "SocketPort"), "5025");

    CRegistrySettings again;
    again.Read(registry);
    EXPECT_EQ(again.m_socketPort, 5025);
    EXPECT_EQ(again.m_txTerm, 3);
    EXPECT_EQ(again.m_rxTerm, 1);
    ExpectSame(again.m_private, s.m_private, "written");

    // An empty value leaves the defaults.
    ASSERT_EQ(registry.WriteProfileString("Settings", "PrivateSetting", ""), 0);
    // The object still holds the widths 250, 200 and 150 from the last read, so an empty value
    // must reset them.
    again.Read(registry);
    ExpectSame(again.m_private, CPrivateSetting{}, "empty");
    std::filesystem::remove_all(dir);
}

TEST(RegistrySettings, TheOptionCardsSettingsAreKeptOnceGivenAndTheVendorIdHasTwentyFourBits) {
    char tmpl[] = "/tmp/regsettings_test.XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    platform::Registry registry(kRegistryCompany, kRegistryProgram, dir);
    CRegistrySettings s;
    s.Read(registry);
    EXPECT_EQ(s.m_modulatorFolder, "");
    EXPECT_EQ(s.m_ieee1394VendorId, 0x56454C);
    ASSERT_EQ(s.Write(registry), 0);
    // The third argument is what comes back for a missing value, which tells "never written" apart
    // from "written empty".
    EXPECT_EQ(registry.GetProfileString("Settings", "ModulatorConfig", "absent"), "absent");
    EXPECT_EQ(registry.GetProfileString("Settings", "CalibrationPasswordHash", "absent"), "absent");
    EXPECT_EQ(registry.GetProfileString("Settings", "Ieee1394VendorId"), "5653836");

    s.m_modulatorFolder = "/opt/kvr";
    s.m_calibrationPasswordHash = "pbkdf2-sha256$1000$00$01";
    ASSERT_EQ(s.Write(registry), 0);
    // Stored directly and after Write, which would otherwise replace it with the id held in s.
    // Reading keeps the low 24 bits: 0x7F123456 becomes 0x123456.
    ASSERT_EQ(registry.WriteProfileInt("Settings", "Ieee1394VendorId", 0x7F123456), 0);
    CRegistrySettings again;
    again.Read(registry);
    EXPECT_EQ(again.m_modulatorFolder, "/opt/kvr");
    EXPECT_EQ(again.m_calibrationPasswordHash, "pbkdf2-sha256$1000$00$01");
    EXPECT_EQ(again.m_ieee1394VendorId, 0x123456);
    std::filesystem::remove_all(dir);
}
