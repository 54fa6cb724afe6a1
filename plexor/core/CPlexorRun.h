#pragma once
// What the multiplexing and the demultiplexing runs share: preparing on the window's thread, then the
// run itself, synchronous (Run) or on a worker (Start), ended by the completion message (kRunMessage,
// wParam 0) and reporting progress every 32 super-frames. A prepared run works on its own copy of what
// it needs of the document; of the document itself it touches only the cancel and running flags.
//
// The completion message is the last thing a run does, so its handler may destroy the run, on the
// worker or on another thread. A derived class calls Join() first thing in its destructor, so that the
// worker is gone before the members it reads.

#include <atomic>
#include <cstdint>

#include "plexor/core/CBsFileInfo.h"
#include "plexor/core/CRunThread.h"
#include "plexor/core/IPlexorUi.h"

namespace plexor {

class CPlexorRun {
public:
    virtual ~CPlexorRun() = default;
    CPlexorRun(const CPlexorRun&) = delete;
    CPlexorRun& operator=(const CPlexorRun&) = delete;

    // Super-frames the run writes (the progress window's total).
    uint32_t TotalSuperFrames() const { return m_total; }
    // The prepared run on the calling thread; posts completion and returns 0, kErrCancelled or a failure.
    int Run();
    // The prepared run on a worker thread.
    int Start();
    void Wait() { m_thread.Wait(); }
    int Result() const { return m_result.load(); }

protected:
    CPlexorRun(CBsFileInfo& doc, IPlexorUi& ui) : m_doc(doc), m_ui(ui) {}

    // The work, on the run's thread.
    virtual int Body() = 0;
    // Lets go of the run's copy of the model.
    virtual void Release() {}

    // A derived Prepare starts with BeginPrepare (kErrBusy while a run of the document goes on) and
    // ends with EndPrepare(its result).
    int BeginPrepare();
    int EndPrepare(int rc);
    void Join() { m_thread.Wait(); }
    bool Cancelled() const { return m_doc.m_cancel.load(); }
    // Posts progress after every 32nd super-frame; `done` counts super-frames written.
    void SuperFrameDone(uint32_t index);

    CBsFileInfo& m_doc;
    IPlexorUi& m_ui;
    uint32_t m_total = 0;

private:
    void Finish(int rc);

    bool m_prepared = false;
    uint32_t m_sincePost = 0;
    std::atomic<int> m_result{0};
    CRunThread m_thread;
};

}  // namespace plexor
