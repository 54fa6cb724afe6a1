/*
 * Checks the text rules for paths: cutting off the file name, joining a remote name to a folder,
 * and finding the drive. Both backslash paths with drive letters and slash paths are covered, and
 * no file is touched.
 */
#include "orbitrax/app/InstrumentPaths.h"

#include <gtest/gtest.h>

namespace {

TEST(InstrumentPaths, FolderOfAPath) {
    // At the root of a drive the result is "E:" without a backslash. A path that ends in a
    // separator loses only that separator.
    const std::pair<const char*, const char*> cases[] = {
        {"E:\\a\\b.trp", "E:\\a"},  {"E:\\b.trp", "E:"}, {"E:b.trp", "E:"},
        {"/srv/s/b.trp", "/srv/s"}, {"b.trp", ""},       {"E:\\a\\", "E:\\a"},
    };
    for (const auto& [path, folder] : cases) EXPECT_EQ(FolderOf(path), folder) << path;
}

TEST(InstrumentPaths, RemoteNamesJoinTheFolderUnlessTheyNameADrive) {
    struct Case {
        const char* name;
        const char* folder;
        const char* expected;
    };
    const Case cases[] = {
        {"a.trp", "E:", "E:\\a.trp"},
        {"\\a.trp", "E:\\data", "E:\\data\\a.trp"},
        {"sub\\a.trp", "E:\\data\\", "E:\\data\\sub\\a.trp"},
        {"D:\\x\\a.trp", "E:", "D:\\x\\a.trp"},
        {"D:a.trp", "E:", "D:a.trp"},
        {":a.trp", "E:", "E:\\:a.trp"},  // a colon at position 0 names no drive
        {"/srv/a.trp", "E:", "/srv/a.trp"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveRemoteName(c.name, c.folder), c.expected) << c.name;
}

TEST(InstrumentPaths, DriveOfAFolder) {
    std::string drive;
    EXPECT_TRUE(DriveOfFolder("E:\\data\\x", drive));
    // The backslash is part of the result only if the folder had one after the colon.
    EXPECT_EQ(drive, "E:\\");
    EXPECT_TRUE(DriveOfFolder("E:", drive));
    EXPECT_EQ(drive, "E:");
    EXPECT_FALSE(DriveOfFolder("data", drive));
}

}  // namespace
