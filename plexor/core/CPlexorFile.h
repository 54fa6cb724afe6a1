#pragma once
// A plain POSIX file for the writer and its sources: whole reads and writes, retried on EINTR.

#include <cstddef>
#include <cstdint>
#include <string>

namespace plexor {

class CPlexorFile {
public:
    CPlexorFile() = default;
    ~CPlexorFile() { Close(); }
    CPlexorFile(const CPlexorFile&) = delete;
    CPlexorFile& operator=(const CPlexorFile&) = delete;

    bool OpenRead(const std::string& path);
    // Creates or truncates.
    bool Create(const std::string& path);
    bool Seek(uint64_t offset);
    // Bytes read (short only at the end of the file), or -1 on an error.
    long long Read(void* buf, size_t n);
    // The same at an offset, leaving the file position where it was.
    long long ReadAt(uint64_t offset, void* buf, size_t n);
    // Size in bytes, or -1.
    long long Size() const;
    bool Write(const void* buf, size_t n);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace plexor
