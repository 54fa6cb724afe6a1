#pragma once
// File-list record: the incoming stream written into a list of files one after the other, each up to
// its size, and after the last one into the first again, for as long as it runs: an unattended
// recording that keeps the newest hours of a feed in a fixed amount of disk. Read back in the list's
// order from the file after the one being written, the files are the stream without a gap.
//
// Each file is opened for writing without being emptied (readers may look at it meanwhile); the start
// in the first file is held to what the file already holds, so no hole is left in it. The data go out in
// 128 KiB halves, one write in flight while the other half fills, as in a disk capture. A stop writes
// what has been taken so far.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "orbitrax/engine/FileList.h"
#include "orbitrax/engine/RecordCapture.h"

namespace orbitrax {

class CRecordSource;

struct FileListRecordSettings {
    std::vector<FileListEntry> files;
    FileListPosition start;
    // Memory for the two halves; empty: the heap. A null result ends the run with kCaptureNoMemory.
    std::function<std::unique_ptr<uint8_t[]>(std::size_t)> allocate;
};

// Shared between the record thread and whoever watches it.
struct FileListControl {
    std::atomic<int> runState{0};  // 1 while recording; the main thread's 0 ends the run
    std::atomic<uint32_t> entry{0};
    std::atomic<uint64_t> offset{0};   // bytes of the current file handed to the disk
    std::atomic<uint64_t> passes{0};   // times the list has started again with its first file
    std::atomic<uint64_t> written{0};  // stream bytes handed to the disk in all
};

// Runs until the control's run state goes to 0 (kCaptureOk) or a failure: kCaptureNoData (the pump
// delivered nothing), kCaptureWriteError, kCaptureCannotOpen (a file, or a list that has no room at all),
// kCaptureSeekError (a file's size cannot be had), kCaptureNoMemory, kCaptureCannotStart. Code 5
// (NewPass, the passes so far) is posted each time the list starts again; a failure sends nothing.
int RunFileListRecord(CRecordSource& source, const FileListRecordSettings& settings, FileListControl& control,
                      const CaptureSinks& sinks);

}  // namespace orbitrax
