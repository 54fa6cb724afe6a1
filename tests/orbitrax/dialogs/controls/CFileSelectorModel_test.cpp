// The file selector's model on a drive of the drive map: what a folder lists, "Up One Level" from a
// drive's root twice, the sort orders and their reversal, choosing a file, and the size texts.

#include "orbitrax/dialogs/controls/CFileSelectorModel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "orbitrax/app/SizeText.h"
#include "platform/DriveMap.h"
#include "tests/support/TempFiles.h"

namespace {

// Gives the items in display order, so one comparison checks both content and sorting. The way up
// is written "[up]" to stand apart from the real names.
std::vector<std::string> Names(const CFileSelectorModel& m) {
    std::vector<std::string> out;
    for (const auto& i : m.Items()) out.push_back(i.kind == CItemInfo::Kind::UpOneLevel ? "[up]" : i.name);
    return out;
}

// Drive C of the drive map is a temporary folder for the test's life.
struct DriveC {
    // The drive map is shared by the whole process, so the destructor resets the entry for the
    // next test. The member dir is built before this body runs and is still there when the
    // destructor's body runs.
    DriveC() { platform::Drives().SetDrive('C', dir.Path()); }
    ~DriveC() { platform::Drives().SetDrive('C', ""); }
    // The modification time is set explicitly, since files written within the same second would
    // give the date sort nothing to go by.
    void File(const std::string& name, size_t bytes, std::time_t mtime) {
        const std::string path = dir.Write(name, test::Bytes(bytes, 0x47));
        const utimbuf times{mtime, mtime};
        ::utime(path.c_str(), &times);
    }
    // The time holds only until something is put into the folder, which makes the file system
    // update it again.
    void Folder(const std::string& name, std::time_t mtime) {
        const std::string path = dir.Path() + "/" + name;
        std::filesystem::create_directory(path);
        const utimbuf times{mtime, mtime};
        ::utime(path.c_str(), &times);
    }
    test::TempDir dir;
};

TEST(CFileSelectorModel, ListsFoldersAndFilesWithoutDotNamesAndUpOneLevelFirst) {
    DriveC c;
    c.File("abc.trp", 10, 1000);
    c.File(".hidden.trp", 10, 1000);
    c.Folder(".config", 1000);
    c.Folder("streams", 1000);
    CFileSelectorModel m;
    ASSERT_EQ(m.ShowFolder("C:\\"), 0);
    EXPECT_EQ(m.Path(), "C:\\");
    EXPECT_EQ(Names(m), (std::vector<std::string>{"[up]", "streams", "abc.trp"}));
    EXPECT_EQ(CFileSelectorModel::SizeColumn(m.Items()[2]), "10");
    // Item 1 is the folder, which has no size to show; item 0, the way up, has no date either.
    EXPECT_EQ(CFileSelectorModel::SizeColumn(m.Items()[1]), "");
    EXPECT_EQ(CFileSelectorModel::DateColumn(m.Items()[0]), "");
    EXPECT_FALSE(CFileSelectorModel::DateColumn(m.Items()[2]).empty());

    // A folder that cannot be read lists only "Up One Level" and gives the error.
    EXPECT_NE(m.ShowFolder("C:\\missing"), 0);
    // The three entries of the earlier listing must not survive the failed one.
    EXPECT_EQ(Names(m), (std::vector<std::string>{"[up]"}));
}

TEST(CFileSelectorModel, UpOneLevelFromADriveRootListsTheRootAgainThenTheDrives) {
    DriveC c;
    c.Folder("streams", 1000);
    CFileSelectorModel m;
    ASSERT_EQ(m.ShowFolder("C:\\streams"), 0);
    ASSERT_EQ(m.Activate(0), CFileSelectorModel::Activation::Listed);
    EXPECT_EQ(m.Path(), "C:");  // up to the last separator, without it
    // Going up cuts the path at its last separator, so "C:\" first becomes "C:", which lists the
    // same root again. Only the next step up, with no separator left, reaches the drives.
    ASSERT_EQ(m.ShowFolder("C:\\"), 0);
    ASSERT_EQ(m.Activate(0), CFileSelectorModel::Activation::Listed);
    EXPECT_EQ(m.Path(), "C:");
    EXPECT_EQ(Names(m), (std::vector<std::string>{"[up]", "streams"}));
    ASSERT_EQ(m.Activate(0), CFileSelectorModel::Activation::Listed);
    EXPECT_EQ(m.Path(), "");
    // The list may hold other drives as well, so C is searched for instead of being expected at a
    // fixed place.
    bool sawC = false;
    for (const auto& i : m.Items()) {
        EXPECT_EQ(i.kind, CItemInfo::Kind::Drive);
        if (i.name == "C:\\") sawC = i.label == "Local Disk (C:)";
    }
    EXPECT_TRUE(sawC);
    // A drive entry lists its root; a folder is entered without a doubled separator; a file is chosen.
    size_t c_index = 0;
    while (m.Items()[c_index].name != "C:\\") ++c_index;
    ASSERT_EQ(m.Activate(c_index), CFileSelectorModel::Activation::Listed);
    EXPECT_EQ(m.Path(), "C:\\");
    ASSERT_EQ(m.Activate(1), CFileSelectorModel::Activation::Listed);
    EXPECT_EQ(m.Path(), "C:\\streams");
    // The file is made after the folder was listed, so the folder must be shown again before index
    // 1 means x.ts.
    c.File("streams/x.ts", 1, 1000);
    m.ShowFolder(m.Path());
    EXPECT_EQ(m.Activate(1), CFileSelectorModel::Activation::Chosen);
    EXPECT_EQ(m.ChosenPath(), "C:\\streams\\x.ts");
    // The list has two entries, so 99 lies past its end and is ignored.
    EXPECT_EQ(m.Activate(99), CFileSelectorModel::Activation::Nothing);
}

TEST(CFileSelectorModel, SortsFoldersFirstByNameSizeOrDateAndAClickOnTheSameColumnReverses) {
    DriveC c;
    c.File("abc", 300, 2000);
    c.File("ABD", 100, 3000);
    c.File("b", 100, 1000);
    c.Folder("zz", 500);
    // The order is a signed column number: 1 name, 2 size, 3 date, negative when reversed. A new
    // model starts at 1, so a first click on column 1 already gives -1, while the clicks 3 and 1
    // go to 3 and then to a fresh 1.
    struct Case {
        std::vector<int> clicks;
        int order;
        std::vector<std::string> names;
    };
    // Names compare without regard to case, so abc comes before ABD. Order 3 puts the newest file
    // first: ABD at 3000, abc at 2000, b at 1000. A reversed order turns the whole list round,
    // folder and "[up]" included.
    const Case cases[] = {
        {.clicks = {}, .order = 1, .names = {"[up]", "zz", "abc", "ABD", "b"}},
        {.clicks = {1}, .order = -1, .names = {"b", "ABD", "abc", "zz", "[up]"}},
        {.clicks = {2}, .order = 2, .names = {"[up]", "zz", "ABD", "b", "abc"}},
        {.clicks = {3}, .order = 3, .names = {"[up]", "zz", "ABD", "abc", "b"}},
        {.clicks = {3, 3}, .order = -3, .names = {"b", "abc", "ABD", "zz", "[up]"}},
        {.clicks = {3, 1}, .order = 1, .names = {"[up]", "zz", "abc", "ABD", "b"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.order);
        CFileSelectorModel m;
        ASSERT_EQ(m.ShowFolder("C:\\"), 0);
        for (int col : k.clicks) m.ClickColumn(col);
        EXPECT_EQ(m.SortOrder(), k.order);
        EXPECT_EQ(Names(m), k.names);
    }
    // The stored order comes back at the next opening.
    CFileSelectorModel stored(-2);
    stored.ShowFolder("C:\\");
    // The mirror of order 2, ties included: ABD and b both have 100 bytes and change places too.
    EXPECT_EQ(Names(stored), (std::vector<std::string>{"abc", "b", "ABD", "zz", "[up]"}));
}

TEST(CFileSelectorModel, NativePathsGoUpToTheRootAndThenTheDrives) {
    EXPECT_EQ(CFileSelectorModel::Parent("/tmp/a"), "/tmp");
    // The root keeps its slash, because an empty path stands for the list of drives.
    EXPECT_EQ(CFileSelectorModel::Parent("/tmp"), "/");
    EXPECT_EQ(CFileSelectorModel::Parent("/"), "");
    EXPECT_EQ(CFileSelectorModel::Join("/", "tmp"), "/tmp");
    // The separator follows the kind of path and is added only where it is lacking: "/" gets no
    // second one, "E:" gets a backslash.
    EXPECT_EQ(CFileSelectorModel::Join("E:", "a.ts"), "E:\\a.ts");
}

TEST(SizeText, UnitsAndDecimalsByMagnitude) {
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    // Three digits are shown from 1 KB up: 1536 / 1024 gives 1.50, then 15.0, then 100. Below 1024
    // the count stays in plain bytes.
    const Case cases[] = {
        {0, "0 bytes"},           {1023, "1023 bytes"},        {1536, "1.50 KB"},
        {uint64_t(1) << 20, "1.00 MB"}, {uint64_t(15) << 20, "15.0 MB"}, {uint64_t(100) << 30, "100 GB"},
        {uint64_t(3) << 40, "3.00 TB"}, {uint64_t(2) << 50, "2.00 PB"},
    };
    for (const auto& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(GroupedNumber(1536), "1,536");
    EXPECT_EQ(GroupedNumber(999), "999");
    EXPECT_EQ(GroupedNumber(1234567), "1,234,567");
}

}  // namespace
