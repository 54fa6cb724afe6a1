/*
 * Checks the translation of Windows paths to host paths and back. A drive with its own folder uses
 * that folder; the others fall back to a lower-case letter under the root. Paths that belong to no
 * drive come back unchanged in both directions.
 */
#include "platform/DriveMap.h"

#include <gtest/gtest.h>

TEST(DriveMap, WindowsNamesMapToHostFoldersAndBack) {
    platform::DriveMap map;
    // The trailing slash must not show up doubled in the results below.
    map.SetRoot("/srv/drives/");
    ASSERT_EQ(map.SetDrive('e', "/data/streams"), 0);
    EXPECT_EQ(map.SetDrive('1', "/x"), -EINVAL);

    struct Case {
        const char* windows;
        const char* host;
    };
    const Case cases[] = {
        {"E:\\Orbitrax.log", "/data/streams/Orbitrax.log"},
        {"e:/a/b.trp", "/data/streams/a/b.trp"},
        {"C:\\kvr_config\\U600.bit", "/srv/drives/c/kvr_config/U600.bit"},
        {"\\kvr_config\\U700.bit", "/srv/drives/c/kvr_config/U700.bit"},  // the current drive is C:
        {"D:\\", "/srv/drives/d"},
        {"D:", "/srv/drives/d"},
        {"D:\\a\\.\\b\\\\c", "/srv/drives/d/a/b/c"},
        {"D:\\a\\..\\..\\..\\etc\\passwd", "/srv/drives/d/etc/passwd"},  // never above the drive
        {"/tmp/native.ts", "/tmp/native.ts"},
        {"rel\\a.ts", "rel/a.ts"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(map.ToHost(c.windows), c.host) << c.windows;

    EXPECT_EQ(map.ToWindows("/data/streams/a/b.trp"), "E:\\a\\b.trp");
    EXPECT_EQ(map.ToWindows("/data/streams"), "E:\\");
    EXPECT_EQ(map.ToWindows("/srv/drives/c/kvr_config/U600.bit"), "C:\\kvr_config\\U600.bit");
    EXPECT_EQ(map.ToWindows("/srv/drives/e/x"), "/srv/drives/e/x");  // E: is mapped elsewhere
    // A folder matches on whole path components, so sharing the prefix "/data/streams" is not
    // enough.
    EXPECT_EQ(map.ToWindows("/data/streamsX/a"), "/data/streamsX/a");
    EXPECT_EQ(map.ToWindows("/tmp/other"), "/tmp/other");

    // The capital letter addresses the entry set as 'e' above; afterwards E: resolves under the
    // root again.
    map.SetDrive('E', "");
    EXPECT_EQ(map.ToHost("E:\\a"), "/srv/drives/e/a");
}
