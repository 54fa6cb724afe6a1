#pragma once
// The instrument's Record-mode runs, on the main thread: the input monitor's start and stop, a capture's
// start (with the size, pre-trigger part, medium and file from the settings), its stop and its trigger,
// and the capture limits the target dialog and the remote target commands check against.
//
// The waits poll the engine: the record thread owns the capture, the main thread only asks.

#include <cstdint>
#include <functional>
#include <string>

class CInstrument;

constexpr char kCaptureTooLargeForRam[] = "The capture size is too large for RAM mode.";

class CRecordRun {
public:
    explicit CRecordRun(CInstrument& instrument) : m_inst(instrument) {}

    // Where the next record file name comes from (the document), and where the window title shows it.
    // current: the record file chosen since (the Save dialog, the remote record-file command), "" if none.
    void SetRecordFileSources(std::function<std::string()> next, std::function<std::string()> current = {}) {
        m_nextFile = std::move(next);
        m_currentFile = std::move(current);
    }
    const std::string& RecordFile() const { return m_recordFile; }
    void SetRecordFile(const std::string& path) { m_recordFile = path; }

    // 0, or the engine's code (the instrument stays as it was).
    int StartMonitor();
    int StopMonitor();
    // 0 when the engine runs the capture; -1 otherwise (a monitor that was not running is started).
    int StartRecord();
    void StopRecord();
    // The Record key during a capture, or the external start/stop input: true when the trigger was taken.
    bool Trigger();

    // Largest capture in bytes (whole MiB) and the time it lasts at the measured rate (0 without input).
    uint64_t CaptureLimitBytes() const;
    uint64_t CaptureLimitSeconds() const;
    // The Record key's size from the time: rate x seconds / 2^23, rounded; 0 when it cannot be had.
    static int SizeFromTime(uint64_t rateBitsPerSecond, int seconds);

    // ---- The target: size, time and trigger position kept in step through the record rate ----
    // The record rate: the measured input rate in bit/s; 0 without input, and nothing is derived then.
    uint64_t RecordRateBps() const;
    // What a target must fit into: the RAM buffer (RAM target), else the free space of the data drive.
    uint64_t TargetRoomBytes() const;
    // A size in MiB (the time follows) or a time in seconds (the size follows, cut to whole MiB).
    // kInstrumentRefused when it does not fit, or the size is not above 0. The target type (which form the
    // Record key goes by) stays as the Target dialog set it.
    int SetTargetSize(int64_t mb);
    int SetTargetTime(int64_t seconds);
    // With unlimited target on, the size and time of the largest capture; otherwise the time again from
    // the size.
    void RecomputeTarget();
    // The record file a capture would write now: the one chosen (Save dialog, remote command), else the
    // name the last start took.
    std::string CurrentRecordFile() const;

    // Poll time-outs (tests make them short).
    int pollMs = 200;

private:
    void Wait(int ms) const;
    std::string NextRecordFile() const;

    CInstrument& m_inst;
    std::function<std::string()> m_nextFile;
    std::function<std::string()> m_currentFile;
    std::string m_recordFile;
};
