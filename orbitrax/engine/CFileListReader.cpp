#include "orbitrax/engine/CFileListReader.h"

#include <sys/stat.h>

#include <algorithm>

#include "orbitrax/analysis/PacketReader.h"
#include "orbitrax/analysis/TsProbe.h"
#include "orbitrax/engine/PlayResult.h"

namespace orbitrax {

CFileListReader::CFileListReader(std::vector<FileListEntry> files) : m_files(std::move(files)) {}

int CFileListReader::OpenEntry(uint32_t entry, uint64_t offset) {
    m_file.Close();
    m_entry = entry;
    if (m_file.Open(m_files[entry].path) < 0) return kPlayFileNotOpen;
    struct stat st {};
    if (::stat(m_files[entry].path.c_str(), &st) != 0) return kPlayReadError;
    m_end = std::min<uint64_t>(m_files[entry].bytes, static_cast<uint64_t>(st.st_size));
    m_offset = std::min(offset, m_end);
    if (!m_file.Seek(m_offset)) return kPlayReadError;
    return 0;
}

int CFileListReader::Open(FileListPosition start) {
    if (start.entry >= m_files.size()) return kPlayReadError;
    uint64_t offset = start.offset;
    analysis::PacketReader probe;
    if (probe.Open(m_files[start.entry].path) < 0) return kPlayFileNotOpen;
    analysis::AnalysisSummary summary;
    const int found = analysis::DetectPacketSize(probe, analysis::kSearchLength, summary);
    if (found == analysis::kErrRead) return kPlayReadError;
    if (found == 1) {
        const uint64_t header = static_cast<uint64_t>(summary.startOffset);
        const uint64_t size = summary.packetSize;
        offset = header + (offset > header ? (offset - header) / size * size : 0);
    }
    return OpenEntry(start.entry, offset);
}

long CFileListReader::Read(uint8_t* dst, std::size_t size) {
    std::size_t have = 0;
    std::size_t emptyFiles = 0;  // files in a row that gave nothing: a whole turn of them is an error
    while (have < size) {
        if (m_offset < m_end) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<uint64_t>(size - have, m_end - m_offset));
            const int64_t got = m_file.Read(dst + have, want);
            if (got < 0) return kPlayReadError;
            if (got > 0) {
                have += static_cast<std::size_t>(got);
                m_offset += static_cast<uint64_t>(got);
                emptyFiles = 0;
                continue;
            }
            m_end = m_offset;  // the file has become shorter than when it was opened
        }
        if (++emptyFiles > m_files.size()) return kPlayReadError;
        uint32_t next = m_entry + 1;
        if (next == m_files.size()) {
            next = 0;
            if (onWrap) onWrap();
        }
        const int rc = OpenEntry(next, 0);
        if (rc != 0) return rc;
    }
    return static_cast<long>(have);
}

}  // namespace orbitrax
