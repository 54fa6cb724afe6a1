/*
 * Exercises an INI-backed settings store through its public calls, with a fresh temporary folder
 * as the root for each test. Writes report 0 or a negative errno value, while reads fall back to a
 * default that the caller passes in, so a failed write and an absent value show up differently.
 * Stored state is judged through the same object, through a second object on the same path, and by
 * reading or preparing the file directly.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/registry_test.XXXXXX";
        // mkdtemp fills in the X characters inside tmpl and returns a pointer to that local array,
        // so the path is copied into the member before the array goes out of scope.
        m_dir = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string m_dir;
};

}  // namespace

TEST_F(RegistryTest, FileLivesUnderCompanyAndProgram) {
    platform::Registry reg("Velmora", "Orbitrax", m_dir);
    EXPECT_EQ(reg.FilePath(), m_dir + "/Velmora/Orbitrax.ini");
    EXPECT_EQ(reg.WriteProfileInt("Settings", "SocketPort", 49152), 0);
    EXPECT_TRUE(fs::exists(m_dir + "/Velmora/Orbitrax.ini"));
}

TEST_F(RegistryTest, ValuesRoundTripAndAbsentOnesGiveTheDefault) {
    platform::Registry reg("Velmora", "Orbitrax", m_dir);
    // The folder is still empty here, so these reads also cover a store without a file.
    EXPECT_EQ(reg.GetProfileInt("Settings", "TxTerm", 2), 2);
    EXPECT_EQ(reg.GetProfileString("Settings", "PrivateSetting", "none"), "none");
    EXPECT_FALSE(reg.Find("Settings", "PrivateSetting"));

    ASSERT_EQ(reg.WriteProfileInt("Settings", "TxTerm", 3), 0);
    ASSERT_EQ(reg.WriteProfileInt("Settings", "Neg", -1), 0);
    ASSERT_EQ(reg.WriteProfileString("Settings", "PrivateSetting", "0, 1, 3, 0, 0, 0, "), 0);
    ASSERT_EQ(reg.WriteProfileString("Other", "Path", "e:\\Orbitrax.log"), 0);
    ASSERT_EQ(reg.WriteProfileInt("Settings", "TxTerm", 1), 0);  // replaced, not duplicated

    platform::Registry again("Velmora", "Orbitrax", m_dir);  // a fresh reader of the same file
    EXPECT_EQ(again.GetProfileInt("Settings", "TxTerm", 2), 1);
    EXPECT_EQ(again.GetProfileInt("settings", "txterm", 2), 1);  // names are case-insensitive
    EXPECT_EQ(again.GetProfileInt("Settings", "Neg", 0), -1);
    EXPECT_EQ(again.GetProfileString("Settings", "PrivateSetting"), "0, 1, 3, 0, 0, 0, ");  // blanks kept
    EXPECT_EQ(again.GetProfileString("Other", "Path"), "e:\\Orbitrax.log");

    std::ifstream in(again.FilePath());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // First and last occurrence coincide when the name stands in the file once, so writing 3 and
    // then 1 left a single entry.
    EXPECT_EQ(text.find("TxTerm"), text.rfind("TxTerm"));
}

TEST_F(RegistryTest, NumbersThatAreNotNumbersGiveTheDefault) {
    fs::create_directories(m_dir + "/Velmora");
    // A has trailing letters, B is empty and D needs more than 32 bits, so these three give the
    // default 5. C shows that blanks around a number are dropped and hexadecimal is accepted: 0x10
    // is 16. E is 2^32 - 1, which still fits 32 bits and comes back as the signed value -1.
    std::ofstream(m_dir + "/Velmora/Orbitrax.ini") << "; hand-edited\n[Settings]\nA=12abc\nB=\nC= 0x10 \nD=99999999999\nE=4294967295\n";
    platform::Registry reg("Velmora", "Orbitrax", m_dir);
    EXPECT_EQ(reg.GetProfileInt("Settings", "A", 5), 5);
    EXPECT_EQ(reg.GetProfileInt("Settings", "B", 5), 5);
    EXPECT_EQ(reg.GetProfileInt("Settings", "C", 5), 16);
    EXPECT_EQ(reg.GetProfileInt("Settings", "D", 5), 5);
    EXPECT_EQ(reg.GetProfileInt("Settings", "E", 5), -1);  // a DWORD of all ones
    // A write keeps what it does not own, comments included.
    ASSERT_EQ(reg.WriteProfileInt("Settings", "F", 1), 0);
    EXPECT_EQ(reg.GetProfileString("Settings", "A"), "12abc");
    std::ifstream in(reg.FilePath());
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "; hand-edited");
}

TEST_F(RegistryTest, WhatCannotBeStoredIsRefusedAndNothingChanges) {
    platform::Registry reg("Velmora", "Orbitrax", m_dir);
    ASSERT_EQ(reg.WriteProfileString("Settings", "Name", "kept"), 0);
    // A line feed would split the entry in two, an equals sign in the name would move the point
    // where name and value part, and a closing bracket would end the section header early.
    EXPECT_EQ(reg.WriteProfileString("Settings", "Name", "two\nlines"), -EINVAL);
    EXPECT_EQ(reg.WriteProfileString("Settings", "a=b", "x"), -EINVAL);
    EXPECT_EQ(reg.WriteProfileString("Set]tings", "Name", "x"), -EINVAL);
    EXPECT_EQ(reg.GetProfileString("Settings", "Name"), "kept");
}

TEST_F(RegistryTest, AnUnwritableFolderIsAnErrorNotACrash) {
    std::ofstream(m_dir + "/file") << "x";
    platform::Registry reg("Velmora", "Orbitrax", m_dir + "/file");  // a file where a folder should be
    // A folder cannot be created below a regular file, even by root, so the case does not depend
    // on permissions. The sign of the error is fixed here, not its number.
    EXPECT_LT(reg.WriteProfileInt("Settings", "A", 1), 0);
    EXPECT_EQ(reg.GetProfileInt("Settings", "A", 9), 9);
}
