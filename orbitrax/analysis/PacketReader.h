#pragma once
// Buffered reader of packet units from a data file. Refills are packet size x 256 bytes
// (53,248 while the size is still unknown and taken as 208).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileReader.h"

namespace orbitrax::analysis {

constexpr int kErrOpen = -32768;
constexpr int kErrRead = -32767;
constexpr int kErrNoPacketSize = -32765;

class PacketReader {
public:
    static constexpr size_t kBufferSize = 53248;

    PacketReader();
    ~PacketReader();
    PacketReader(const PacketReader&) = delete;
    PacketReader& operator=(const PacketReader&) = delete;

    int Open(const std::string& path);  // 0 or kErrOpen
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }

    void SetPacketSize(uint16_t size) { m_packetSize = size; }
    uint16_t PacketSize() const { return m_packetSize; }
    void SetStartOffset(int64_t offset) { m_startOffset = offset; }
    int64_t StartOffset() const { return m_startOffset; }

    // Fills the buffer from the file's first byte with one refill; returns the bytes read or kErrRead.
    int ReadHead(const uint8_t** data);
    // 1 and one unit copied to dest, 0 at the end of the file, kErrRead on a read error.
    int ReadPacket(uint8_t* dest);
    // Pointer form of ReadPacket: the unit stays valid until the next read.
    int NextPacket(const uint8_t** unit);
    // To the start offset, buffer emptied.
    int Rewind();
    // Positioned read outside the buffer; returns the bytes read or kErrRead.
    int64_t ReadAt(int64_t offset, uint8_t* dest, size_t count);

private:
    int Refill();

    platform::FileReader m_file;
    std::vector<uint8_t> m_buffer;
    size_t m_fill = 0;
    size_t m_cursor = 0;
    uint16_t m_packetSize = 208;
    int64_t m_startOffset = 0;
    bool m_eof = false;
};

}  // namespace orbitrax::analysis
