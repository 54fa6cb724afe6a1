#pragma once
// The input monitor of Record mode: it finds the packet size and sync of the incoming stream, recognises
// the ISDB forms under the ARIB standard (M-TMCC, S-TMCC, ISDB-T, by the same tests the file probe runs on
// a file) and feeds the live analysis, whose tables the main thread reads for the tree view. It runs on
// the record thread until the monitor state asks for something else.
//
// More than three units in a row without a sync byte start the detection again. An M-TMCC input is not
// analysed (its units carry no tables of their own): the monitor follows its frames instead, decoding the
// TMCC information of every other super-frame, and detects again once the frame pattern is gone. An
// S-TMCC input is analysed, and the TMCC record of each super-frame start is decoded as it passes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "orbitrax/analysis/AnalysisTypes.h"
#include "orbitrax/analysis/CLiveAnalysis.h"
#include "orbitrax/analysis/CTableAnalysis.h"
#include "platform/MessageQueue.h"
#include "ts/StreamType.h"

namespace orbitrax {

class CRecordSource;

// Monitor states, written by the main thread, read by the record thread.
enum MonitorState : int {
    kMonitorRunning = 0,
    kMonitorRestart = 1,  // detect the input again (no signal)
    kMonitorCapture = 2,  // a capture is requested
    kMonitorStop = 3,
    kMonitorResync = 4,   // synchronise again (the standard changed)
};

// What the monitor has found out about the input.
struct InputFacts {
    bool synced = false;
    uint32_t packetSize = 0;
    ts::StreamType type = ts::StreamType::Mpeg2;  // the standard, or the ISDB form found
    uint64_t packets = 0;                         // units seen since the last detection
    int detections = 0;                           // times the detection found a packet size
    uint32_t stmccPeriod = 0;                     // S-TMCC: units per frame (a super-frame is 8 frames)
    // M-TMCC and S-TMCC: the TMCC information last decoded from the input, and how many decodes there
    // have been since the last detection (0: none yet, the summary is empty).
    analysis::TmccSummary tmcc;
    uint64_t tmccDecodes = 0;
};

// The tree's content at one moment, copied under the monitor's lock.
struct InputTables {
    std::vector<analysis::StreamEntry> entries;
    std::vector<analysis::ProgramRecord> programs;
    int transportStreamId = -1;
    analysis::CLiveAnalysis::Phase phase = analysis::CLiveAnalysis::Phase::Discovery;
};

class CInputMonitor {
public:
    // post: WM_USER+13 with wParam 2 (the modulator's input type) and other main-window messages.
    CInputMonitor(CRecordSource& source, std::atomic<int>& state, std::function<void(platform::Message)> post);

    // Runs until the state is capture, stop or restart (the value returned). The source is left running.
    int Run(ts::StreamType standard);

    InputFacts Facts() const;
    InputTables Tables() const;

private:
    struct AribForm {
        ts::StreamType type = ts::StreamType::Arib;
        uint32_t stmccPeriod = 0;
        int iipPid = -1;
    };

    bool Read(uint8_t* block);
    bool Interrupted() const;
    // The unit size and the offset of the first unit in `block`, or false.
    bool Detect(const uint8_t* block, uint32_t& packetSize, std::size_t& offset);
    // The next unit of the detected size, reading blocks as needed; false when the state changed (or the
    // source ended) first.
    bool NextUnit(const uint8_t*& unit);
    bool SkipUnits(std::size_t count);
    AribForm ProbeAribForm(const std::vector<uint8_t>& units);
    // Follows an M-TMCC input until the state changes (false) or the frame pattern is lost (true).
    bool FollowMtmcc();
    void CountUnits(uint64_t units);

    CRecordSource& m_source;
    std::atomic<int>& m_state;
    std::function<void(platform::Message)> m_post;

    // Record thread only: the blocks read and not yet cut into units.
    std::vector<uint8_t> m_block;
    std::vector<uint8_t> m_pending;
    std::size_t m_cursor = 0;
    uint32_t m_unitSize = 0;

    mutable std::mutex m_lock;  // guards what the main thread reads
    InputFacts m_facts;
    int m_detections = 0;  // record thread only
    analysis::CTableAnalysis m_tables;
    analysis::CLiveAnalysis m_live{m_tables};
};

}  // namespace orbitrax
