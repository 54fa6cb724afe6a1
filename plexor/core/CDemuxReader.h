#pragma once
// Reads an M-TMCC stream back into a model: the packet size, the first super-frame, and for each period
// of one TMCC configuration its information, its length and the TS it carries (ARIB STD-B20 TMCC in
// the sync-byte positions of slots 2 to 9). Periods are read one at a time, as the user steps on.

#include <cstdint>
#include <string>

#include "plexor/core/CBsFileInfo.h"
#include "plexor/core/CPlexorFile.h"
#include "plexor/core/IPlexorUi.h"

namespace plexor {

// Super-frames a period may count before a position past 2^31 - 1 bytes would be needed: the reach of
// the file positions the format's TMCC search was built on.
inline constexpr uint64_t kTmccSearchLimit = 0x7FFFFFFF;

class CDemuxReader {
public:
    // Opens `path` into `doc` (mode 2: its path, size, packet size, data offset and the first period's
    // configuration). 0, or an error with its message shown and `doc` as it was.
    int Open(const std::string& path, CBsFileInfo& doc, IPlexorUi& ui);
    // Appends the period after the document's last configuration. 0; kErrNoTmcc when none follows (no
    // message: the window says "Current is the last TMCC."); or an error with its message shown.
    int NextPeriod(CBsFileInfo& doc, IPlexorUi& ui);
    // No more periods follow (the end of the file, or the search limit).
    bool AtEnd() const { return m_atEnd; }

private:
    int Probe(uint32_t& packetSize, uint32_t& dataOffset);
    // Reads the period starting at super-frame `start` into a configuration of `doc`.
    int ReadPeriod(uint64_t start, CBsFileInfo& doc, IPlexorUi& ui);
    // First byte of packet `index` of super-frame `sf`; false past the end of the file.
    bool FirstByte(uint64_t sf, uint32_t index, uint8_t& b);
    uint64_t SuperFrameBytes() const { return uint64_t(kPacketsPerSuperFrame) * m_packetSize; }

    CPlexorFile m_file;
    uint64_t m_fileSize = 0;
    uint32_t m_packetSize = 0;
    uint32_t m_dataOffset = 0;
    bool m_atEnd = true;
};

}  // namespace plexor
