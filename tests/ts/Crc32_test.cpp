/*
 * Tests the CRC at three levels: a fixed check value, a hand-built section that gets its CRC
 * appended, and the tables in a stream that ffmpeg writes. The last test needs ffmpeg on the path
 * and skips itself without it.
 */
#include "ts/Crc32.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ts/Section.h"

namespace {

TEST(Crc32Mpeg, CheckValueAndAppendedCrc) {
    const std::string check = "123456789";
    EXPECT_EQ(ts::Crc32Mpeg({reinterpret_cast<const uint8_t*>(check.data()), check.size()}),
              0x0376E6E7u);
    // With no input the register keeps its initial value.
    EXPECT_EQ(ts::Crc32Mpeg({}), 0xFFFFFFFFu);

    // The length field 0x00D counts the 13 bytes after the third, 16 in all: a body of 12, then
    // four zeros where the CRC goes.
    std::vector<uint8_t> section = {0x00, 0xB0, 0x0D, 0x00, 0x01, 0xC1, 0x00, 0x00,
                                    0x00, 0x01, 0xE1, 0x00, 0,    0,    0,    0};
    ASSERT_TRUE(ts::WriteSectionCrc(section, 12));
    EXPECT_EQ(ts::Crc32Mpeg(section), 0u);  // a section with its CRC checks to zero
    section[5] ^= 0x01;
    EXPECT_NE(ts::Crc32Mpeg(section), 0u);
    EXPECT_FALSE(ts::WriteSectionCrc(section, 13));  // no room for four bytes
}

bool HaveFfmpeg() {
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

// PSI/SI sections from a muxer written elsewhere: each one's CRC, as we compute it, matches the one stored.
TEST(Crc32Mpeg, SectionsOfAnFfmpegStream) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    std::string path = testing::TempDir() + "crc32_ffmpeg_" + std::to_string(::getpid()) + ".ts";
    std::string cmd =
        "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1 -c:v mpeg2video "
        "-f mpegts '" +
        path + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The bytes are in memory by now, so the file goes before any assertion below can leave the
    // test early.
    std::remove(path.c_str());
    ASSERT_GE(stream.size(), 188u * 4);

    std::map<int, int> checked;  // table id -> sections checked
    int pmtPid = -1;
    for (size_t pos = 0; pos + 188 <= stream.size(); pos += 188) {
        const std::span<const uint8_t> bytes(&stream[pos], 188);
        const ts::PacketView p(bytes);
        ASSERT_TRUE(p.HasSync());
        const int pid = p.Pid();
        // The PMT's PID is known only once a PAT has been read, so until then just PIDs 0 and 0x11
        // get through.
        if (pid != 0 && pid != 0x11 && pid != pmtPid) continue;
        const int s = ts::SectionStart(bytes);
        if (s < 0) continue;
        const size_t len = ts::SectionLength(&bytes[size_t(s)]);
        ASSERT_LE(s + 3 + len, 188u);  // these small tables fit one packet
        const std::span<const uint8_t> section(&bytes[size_t(s)], 3 + len);
        // The section is 3 + len bytes long, so its last four, the stored CRC, start at index len
        // - 1.
        uint32_t stored = (uint32_t(section[len - 1]) << 24) | (uint32_t(section[len]) << 16) |
                          (uint32_t(section[len + 1]) << 8) | section[len + 2];
        EXPECT_EQ(ts::Crc32Mpeg(section.first(len - 1)), stored) << "table " << int(section[0]);
        EXPECT_EQ(ts::Crc32Mpeg(section), 0u);
        // Bytes 8 to 11 are the first program entry, with the PID in the low 13 bits of the last
        // two. A len of 13 is the least that holds it: 5 header bytes, 4 of entry, 4 of CRC.
        if (pid == 0 && len >= 13) pmtPid = ((section[10] & 0x1F) << 8) | section[11];
        ++checked[section[0]];
    }
    EXPECT_GT(checked[0x00], 0) << "PAT";
    EXPECT_GT(checked[0x02], 0) << "PMT";
    EXPECT_GT(checked[0x42], 0) << "SDT";
}

}  // namespace
