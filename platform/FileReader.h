#pragma once
// A data file read with 64-bit positions: sequential reads (through a buffer of its own when one is asked
// for, so that small reads cost a copy and not a system call), positioned reads beside them, and reads
// that go on until the count or the end of the file, taking interrupted reads up again. The play engine
// and the analysis read their data files through it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class FileReader {
public:
    // bufferBytes 0: every sequential read goes to the file.
    explicit FileReader(std::size_t bufferBytes = 0);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // 0, or -1 when the file cannot be opened for reading.
    int Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // The next sequential read starts at `position`; false when the file cannot seek there.
    bool Seek(uint64_t position);
    // Up to `count` bytes from the sequential position; fewer only at the end of the file; -1 on a read
    // error.
    int64_t Read(uint8_t* dest, std::size_t count);
    // Up to `count` bytes at `offset`, leaving the sequential position alone; -1 on a read error.
    int64_t ReadAt(uint64_t offset, uint8_t* dest, std::size_t count) const;

private:
    int64_t ReadFromFile(uint8_t* dest, std::size_t count);

    int m_fd = -1;
    std::vector<uint8_t> m_buffer;
    std::size_t m_fill = 0;    // bytes in the buffer
    std::size_t m_cursor = 0;  // the next of them to hand out
};

}  // namespace platform
