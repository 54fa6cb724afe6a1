#include "orbitrax/engine/FileListRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "orbitrax/engine/CRecordSource.h"
#include "orbitrax/engine/HalfWriter.h"
#include "orbitrax/engine/UniqueFd.h"

namespace orbitrax {

namespace {

// The file of an entry opened for writing (created when missing, never emptied), and the size it has.
int OpenEntry(const FileListEntry& entry, UniqueFd& fd, uint64_t& size) {
    fd.Reset(::open(entry.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    if (!fd.Ok()) return kCaptureCannotOpen;
    const off_t end = ::lseek(fd.Get(), 0, SEEK_END);
    if (end < 0) return kCaptureSeekError;
    size = static_cast<uint64_t>(end);
    return kCaptureOk;
}

}  // namespace

int RunFileListRecord(CRecordSource& source, const FileListRecordSettings& s, FileListControl& c,
                      const CaptureSinks& sinks) {
    const std::vector<FileListEntry>& files = s.files;
    if (files.empty() || std::any_of(files.begin(), files.end(), [](const auto& f) { return f.bytes == 0; }))
        return kCaptureCannotOpen;
    std::unique_ptr<uint8_t[]> halves =
        s.allocate ? s.allocate(2 * kCaptureHalf)
                   : std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[2 * kCaptureHalf]);
    if (!halves) return kCaptureNoMemory;

    uint32_t entry = s.start.entry < files.size() ? s.start.entry : 0;
    UniqueFd fd;
    uint64_t size = 0;
    int result = OpenEntry(files[entry], fd, size);
    if (result != kCaptureOk) return result;
    uint64_t pos = std::min({s.start.offset, size, files[entry].bytes});
    c.entry = entry;
    c.offset = pos;
    if (source.Start() < 0) return kCaptureCannotStart;

    uint8_t* half = halves.get();
    std::size_t fill = 0;
    bool writing = false;
    uint8_t block[kCaptureBlock];
    {
        HalfWriter writer;
        auto hand = [&](std::size_t n) {
            if (writing && !writer.Wait()) return false;
            writer.Submit(fd.Get(), half, n, pos);
            writing = true;
            pos += n;
            c.offset = pos;
            c.written += n;
            half = half == halves.get() ? halves.get() + kCaptureHalf : halves.get();
            fill = 0;
            return true;
        };
        // A half never reaches past the end of its file: the next file begins with the next half.
        auto capacity = [&] {
            return static_cast<std::size_t>(std::min<uint64_t>(kCaptureHalf, files[entry].bytes - pos));
        };
        while (c.runState.load() != 0 && result == kCaptureOk) {
            if (source.ReadBlock(block) < static_cast<int>(kCaptureBlock)) {
                if (c.runState.load() != 0) result = kCaptureNoData;
                break;
            }
            std::size_t from = 0;
            while (from < kCaptureBlock && result == kCaptureOk) {
                const std::size_t take = std::min(kCaptureBlock - from, capacity() - fill);
                std::memcpy(half + fill, block + from, take);
                fill += take;
                from += take;
                if (fill < capacity()) continue;
                if (!hand(fill)) {
                    result = kCaptureWriteError;
                    break;
                }
                if (pos < files[entry].bytes) continue;
                // The file is full: the next one (after the last, the first again) from its start.
                if (!writer.Wait()) {
                    result = kCaptureWriteError;
                    break;
                }
                writing = false;
                if (++entry == files.size()) {
                    entry = 0;
                    const uint64_t passes = ++c.passes;
                    if (sinks.post) sinks.post({EngineEvent::NewPass, static_cast<intptr_t>(passes)});
                }
                result = OpenEntry(files[entry], fd, size);
                pos = 0;
                c.entry = entry;
                c.offset = 0;
            }
        }
        // Stopped: what was taken goes to the disk too.
        if (result == kCaptureOk && fill > 0 && !hand(fill)) result = kCaptureWriteError;
        if (writing && !writer.Wait() && result == kCaptureOk) result = kCaptureWriteError;
    }
    source.Stop();
    return result;
}

}  // namespace orbitrax
