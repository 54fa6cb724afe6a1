/*
 * Writes and reads the byte stream of the preset files, and words its errors for the user. The
 * writer appends to a growing vector. In the reader, each read goes through Take, which alone
 * checks the bounds and moves the position, so callers can read a whole record and look at the
 * error once.
 */
#include "orbitrax/app/Archive.h"

const char* ArchiveErrorText(int error) {
    switch (error) {
        case kArchiveOk:
            return "No error.";
        case kArchiveEndOfFile:
            return "Unexpected end of file while reading the preset.";
        case kArchiveBadIndex:
            return "The file is not a valid preset file.";
        default:
            return "The preset file cannot be read.";
    }
}

void ArchiveWriter::WriteU8(uint8_t v) {
    m_bytes.push_back(v);
}

void ArchiveWriter::WriteU16(uint16_t v) {
    m_bytes.push_back(static_cast<uint8_t>(v));
    m_bytes.push_back(static_cast<uint8_t>(v >> 8));
}

void ArchiveWriter::WriteU32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ArchiveWriter::WriteText(std::string_view s) {
    const size_t n = s.size();
    // The limits are strict because 255 and 0xFFFF serve as markers: length 254 is written as FE,
    // 255 as FF FF 00, and 65535 as FF FF FF followed by FF FF 00 00.
    if (n < 255) {
        WriteU8(static_cast<uint8_t>(n));
    } else if (n < 0xFFFF) {
        WriteU8(0xFF);
        WriteU16(static_cast<uint16_t>(n));
    } else {
        WriteU8(0xFF);
        WriteU16(0xFFFF);
        WriteU32(static_cast<uint32_t>(n));
    }
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
}

bool ArchiveReader::Take(size_t n, const uint8_t*& p) {
    if (m_error != kArchiveOk) return false;
    // Comparing with the remainder avoids a sum of position and length that could overflow. On
    // failure p stays unset, so callers must test the result before using it.
    if (Remaining() < n) {
        m_error = kArchiveEndOfFile;
        m_pos = m_bytes.size();
        return false;
    }
    p = m_bytes.data() + m_pos;
    m_pos += n;
    return true;
}

uint8_t ArchiveReader::ReadU8() {
    const uint8_t* p;
    return Take(1, p) ? p[0] : 0;
}

uint16_t ArchiveReader::ReadU16() {
    const uint8_t* p;
    if (!Take(2, p)) return 0;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ArchiveReader::ReadU32() {
    const uint8_t* p;
    if (!Take(4, p)) return 0;
    // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::string ArchiveReader::ReadText() {
    uint32_t n = ReadU8();
    if (n == 0xFF) {
        n = ReadU16();
        if (n == 0xFFFF) n = ReadU32();
    }
    // The length is checked against what is left before anything is allocated.
    const uint8_t* p;
    if (!Take(n, p)) return {};
    return std::string(reinterpret_cast<const char*>(p), n);
}

void ArchiveReader::Fail(int error) {
    if (m_error == kArchiveOk) m_error = error;
}
