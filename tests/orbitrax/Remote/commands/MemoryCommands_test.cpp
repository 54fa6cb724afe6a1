// The :MMEMory commands: folders, catalogue, state store and load, all held inside the drive map.
#include <gtest/gtest.h>

#include <fstream>

#include "RemoteRig.h"

using remotetest::Rig;

namespace {

using remotetest::Err;
using remotetest::kNone;

// Only the presence of each entry is checked, because the order in which the folder is read is not
// fixed. The file's 376 bytes must come back as its size, while the folder carries the type DIR
// and size 0.
TEST(MemoryCommands, CatalogListsTheFolderAfterUsedAndFreeBytes)
{
    Rig rig;
    auto s = rig.NewSession();
    rig.dir.Write("e/a.ts", test::Bytes(376, 0x47));
    std::filesystem::create_directories(rig.drive + "/sub");
    rig.dir.Write("e/.hidden", test::Bytes(1, 0));
    const auto r = s.Send({":MMEM:CAT? 'E:\\'"});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(s.Errors(), kNone);
    // used,free,"a.ts,,376,Y/M/D,h:m:s","sub,DIR,0,..." in any order of the entries
    EXPECT_NE(r[0].find(",\"a.ts,,376,"), std::string::npos) << r[0];
    EXPECT_NE(r[0].find(",\"sub,DIR,0,"), std::string::npos) << r[0];
    EXPECT_EQ(r[0].find("hidden"), std::string::npos) << r[0];
    // The used byte count comes first and unquoted, so the reply opens with a digit. The cast is
    // needed because isdigit is undefined for negative char values.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(r[0][0])));
}

TEST(MemoryCommands, FoldersAreSetOnlyWhenTheyExistInsideTheDrives)
{
    Rig rig;
    auto s = rig.NewSession();
    std::filesystem::create_directories(rig.drive + "/clips");
    struct Case {
        const char* message;
        std::vector<std::string> errors;
    };
    // The cases build on each other in one session. The refused CDIR messages leave E:\clips in
    // force, so the relative 'made' ends up inside clips.
    for (const Case& c : std::initializer_list<Case>{
             {":MMEM:CDIR 'E:\\clips'", kNone},
             {":MMEM:CDIR 'E:\\nothere'", Err("Invalid argument")},
             {":MMEM:CDIR 'E:\\..\\..'", Err("Invalid argument")},
             {":MMEM:CDIR '/etc'", Err("Invalid argument")},
             {":MMEM:CDIR:STAT 'E:'", kNone},
             {":MMEM:MDIR 'made'", kNone},
             {":MMEM:MDIR '..\\escape'", Err("Invalid argument")},
         }) {
        SCOPED_TRACE(c.message);
        s.Send({c.message});
        EXPECT_EQ(s.Errors(), c.errors);
    }
    EXPECT_EQ(s.Query(":MMEM:CDIR?"), "\"E:\\clips\"");
    EXPECT_EQ(s.Query(":MMEM:CDIR:STAT?"), "\"E:\"");
    EXPECT_TRUE(std::filesystem::is_directory(rig.drive + "/clips/made"));
    EXPECT_FALSE(std::filesystem::exists(rig.dir.Path() + "/escape"));
}

TEST(MemoryCommands, StateStoredAndLoadedAgain)
{
    Rig rig;
    auto s = rig.NewSession();
    s.Send({":MMEM:CDIR:STAT 'E:'", ":PLAY:LOOP OFF;:PLAY:CLOC:RATE 8", ":MMEM:STOR:STAT 'a.set'"});
    EXPECT_EQ(s.Errors(), kNone);
    ASSERT_TRUE(std::filesystem::exists(rig.drive + "/a.set"));
    // Both settings are moved away from the stored values first, so the queries below can only
    // succeed if the load brought back OFF and 8.
    s.Send({":PLAY:LOOP ON;:PLAY:CLOC:RATE 2", ":MMEM:LOAD:STAT 'a.set'"});
    EXPECT_EQ(s.Errors(), kNone);
    EXPECT_EQ(s.Query(":PLAY:LOOP?"), "0");
    EXPECT_EQ(s.Query(":PLAY:CLOC:RATE?"), "8.00000000E+00");
    s.Send({":MMEM:LOAD:STAT 'missing.set'", ":MMEM:LOAD:STAT '..\\..\\a.set'"});
    // Err returns a list with one entry, so [0] takes out its text to build a queue of two. A
    // missing file and a path leading out of the drive report the same text.
    EXPECT_EQ(s.Errors(), (std::vector<std::string>{Err("File not open")[0], Err("File not open")[0]}));
}

} // namespace
