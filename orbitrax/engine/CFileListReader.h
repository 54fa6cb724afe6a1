#pragma once
// The stream a file-list play sends: the listed files one after the other, each its used part (up to its
// size, or to its end when it is shorter), and after the last file the first again, as one byte stream
// without a gap: a block that ends a file is completed with the first bytes of the next. Files recorded
// by a file-list record, read in the list's order, give back the recorded stream.
//
// Only the play start is looked at as a TS: its file is probed for its packet size over its first
// 9792 bytes, and the start is rounded down to a whole packet counted from the file's first packet. A
// file whose packets cannot be recognised is played as bytes, the start as it was given.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "orbitrax/engine/FileList.h"
#include "platform/FileReader.h"

namespace orbitrax {

class CFileListReader {
public:
    explicit CFileListReader(std::vector<FileListEntry> files);

    // Opens the play start: 0, kPlayFileNotOpen, kPlayReadError (also an entry outside the list).
    int Open(FileListPosition start);
    // Fills all of `size` bytes, crossing into the next files as needed; `size`, or kPlayFileNotOpen /
    // kPlayReadError (also when a whole turn of the list yields nothing).
    long Read(uint8_t* dst, std::size_t size);
    // The entry being read and the offset in its file of the next byte.
    FileListPosition Position() const { return {m_entry, m_offset}; }

    // Called each time the list starts again with its first file.
    std::function<void()> onWrap;

private:
    int OpenEntry(uint32_t entry, uint64_t offset);

    std::vector<FileListEntry> m_files;
    platform::FileReader m_file{1 << 20};
    uint32_t m_entry = 0;
    uint64_t m_offset = 0;
    uint64_t m_end = 0;  // the end of the used part of the current file
};

}  // namespace orbitrax
