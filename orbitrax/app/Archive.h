#pragma once
// The binary archive of the preset files: little-endian integers without gaps, and texts as a length
// (one byte 0..254; or 255 and a 16-bit length up to 65534; or 255, 0xFFFF and a 32-bit length)
// followed by the characters without a terminator.
//
// The reader never reads past its span. The first failure sticks: every later read returns zero or an
// empty text, so a record reader checks once at the end and every field read before the failure keeps
// the value it was given.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Archive errors (the framework's archive exception causes), as result codes.
enum ArchiveError : int {
    kArchiveOk = 0,
    kArchiveEndOfFile = -101,  // the file ends inside a field
    kArchiveBadIndex = -102,   // the file is not a preset of this program, or of a version we do not read
};

// The text the user sees for an archive error.
const char* ArchiveErrorText(int error);

class ArchiveWriter {
public:
    void WriteU8(uint8_t v);
    void WriteU16(uint16_t v);
    void WriteU32(uint32_t v);
    void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
    void WriteText(std::string_view s);

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

class ArchiveReader {
public:
    explicit ArchiveReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    std::string ReadText();

    // Marks the archive failed (a reader that found a value it cannot accept); the first error stays.
    void Fail(int error);
    int Error() const { return m_error; }
    bool Ok() const { return m_error == kArchiveOk; }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_bytes.size() - m_pos; }

private:
    bool Take(size_t n, const uint8_t*& p);

    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    int m_error = kArchiveOk;
};
