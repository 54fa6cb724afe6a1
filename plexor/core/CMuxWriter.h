#pragma once
// Writes the output stream of a document: an M-TMCC stream (modes 1 and 4) with all 48 slots of every
// frame and the TMCC information in the frame bytes, or an S-TMCC stream (mode 3) of one TS with the
// TMCC basic information in every packet. Prepare() runs on the window's thread and talks to the
// user and takes the run's own copy of the model; the run itself is Run() (synchronous) or Start()
// (worker thread), reporting through IPlexorUi::PostRunMessage. Once prepared, the run reads only its
// copy, so the window may draw and even edit the document meanwhile; of the document it touches only
// the cancel and running flags.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "plexor/core/CBsFileInfo.h"
#include "plexor/core/CRunThread.h"
#include "plexor/core/IPlexorUi.h"
#include "plexor/core/TmccInfo.h"

namespace plexor {

class CMuxWriter {
public:
    CMuxWriter(CBsFileInfo& doc, IPlexorUi& ui) : m_doc(doc), m_ui(ui) {}
    // Waits for a run, except when destroyed from the run's own completion message.
    ~CMuxWriter() = default;
    CMuxWriter(const CMuxWriter&) = delete;
    CMuxWriter& operator=(const CMuxWriter&) = delete;

    // The checks, the dummy filling, the output file (asked through the seam, starting from the
    // document's path), the free-space check and the TMCC information. 0 when a run may start.
    int Prepare(uint16_t dummyTsId = kDefaultDummyTsId);
    // Super-frames the run writes (the progress window's total).
    uint32_t TotalSuperFrames() const { return m_total; }

    // The run on the calling thread; posts completion and returns 0, kErrCancelled or a failure.
    int Run();
    // The run on a worker thread; its completion message is the last thing it does.
    int Start();
    void Wait() { m_thread.Wait(); }
    int Result() const { return m_result.load(); }

private:
    int PrepareMTmcc(uint16_t dummyTsId);
    int PrepareSTmcc();
    int AskOutput();
    int CheckFreeSpace(uint64_t needed);
    int RunMTmcc();
    int RunSTmcc();
    void Finish(int rc);

    int TakeSnapshot();

    CBsFileInfo& m_doc;
    IPlexorUi& m_ui;
    bool m_prepared = false;
    uint32_t m_total = 0;
    // The run's copy of the time line, its mode and output path.
    CTmccList m_model;
    int32_t m_mode = kModeMux;
    std::string m_path;
    std::vector<TmccInfo> m_info;  // one per configuration, in list order
    std::atomic<int> m_result{0};
    CRunThread m_thread;  // last: joined before the members the run uses go
};

}  // namespace plexor
