/*
 * Checks platform::FileReader against a temporary file of 10000 known bytes that the fixture
 * writes before each test and removes afterwards. Sequential reads, Seek and ReadAt are compared
 * with the in-memory copy of the same bytes, so a wrong offset shows up as wrong data. The last
 * test covers a reader whose Open failed: its calls must report failure through their return
 * values.
 */
#include "platform/FileReader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

class FileReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = ::testing::TempDir() + "filereader_" + std::to_string(getpid()) + ".bin";
        m_data.resize(10000);
        // Neighbouring bytes differ by 31 modulo 256, so a read that is off by a few bytes cannot
        // match. The pattern repeats every 256 bytes.
        for (size_t i = 0; i < m_data.size(); ++i) m_data[i] = uint8_t(i * 31 + 7);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test opens the file.
        std::ofstream(m_path, std::ios::binary).write(reinterpret_cast<const char*>(m_data.data()), m_data.size());
    }
    void TearDown() override { std::remove(m_path.c_str()); }
    std::string m_path;
    std::vector<uint8_t> m_data;
};

// Whatever the buffer and the read sizes, the bytes come in the file's order and end where it ends.
TEST_F(FileReaderTest, SequentialReadsGiveTheFileInOrder) {
    for (size_t buffer : {size_t{0}, size_t{1}, size_t{100}, size_t{4096}, size_t{1} << 20}) {
        // 188 leaves a last piece of 36 bytes (53 * 188 = 9964), 20000 takes the whole file in one
        // short read, and 1 divides the size evenly, so that loop ends on a read of 0.
        for (size_t chunk : {size_t{1}, size_t{188}, size_t{4096}, size_t{20000}}) {
            SCOPED_TRACE(std::to_string(buffer) + " / " + std::to_string(chunk));
            platform::FileReader f(buffer);
            ASSERT_EQ(f.Open(m_path), 0);
            std::vector<uint8_t> got;
            std::vector<uint8_t> piece(chunk);
            for (;;) {
                const int64_t n = f.Read(piece.data(), chunk);
                ASSERT_GE(n, 0);
                got.insert(got.end(), piece.begin(), piece.begin() + n);
                // A short count marks the end of the file; the read after the loop must then give
                // 0, not an error.
                if (size_t(n) < chunk) break;
            }
            EXPECT_EQ(got, m_data);
            EXPECT_EQ(f.Read(piece.data(), chunk), 0);
        }
    }
}

TEST_F(FileReaderTest, SeekAndPositionedReadsAreIndependent) {
    platform::FileReader f(512);
    ASSERT_EQ(f.Open(m_path), 0);
    uint8_t b[8];
    ASSERT_EQ(f.Read(b, 8), 8);
    ASSERT_TRUE(f.Seek(9000));
    uint8_t at[4];
    ASSERT_EQ(f.ReadAt(10, at, 4), 4);  // does not move the sequential reads
    EXPECT_EQ(std::vector<uint8_t>(at, at + 4), std::vector<uint8_t>(m_data.begin() + 10, m_data.begin() + 14));
    std::vector<uint8_t> rest(2000);
    // From 9000 to the end there are 1000 bytes, so a request for 2000 comes back short.
    EXPECT_EQ(f.Read(rest.data(), rest.size()), 1000);
    EXPECT_EQ(std::vector<uint8_t>(rest.begin(), rest.begin() + 1000),
              std::vector<uint8_t>(m_data.begin() + 9000, m_data.end()));
    EXPECT_EQ(f.ReadAt(9990, rest.data(), 100), 10);  // the end of the file
}

TEST_F(FileReaderTest, AFileThatIsNotThereOrIsClosedReadsNothing) {
    platform::FileReader f(64);
    EXPECT_EQ(f.Open(m_path + ".missing"), -1);
    EXPECT_FALSE(f.IsOpen());
    uint8_t b[4];
    EXPECT_EQ(f.Read(b, 4), -1);
    EXPECT_EQ(f.ReadAt(0, b, 4), -1);
    EXPECT_FALSE(f.Seek(0));
}

}  // namespace
