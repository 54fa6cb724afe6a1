#include "plexor/core/CPlexorRun.h"

#include <new>

#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"

namespace plexor {

namespace {
constexpr uint32_t kProgressEvery = 32;
}

int CPlexorRun::BeginPrepare() {
    m_prepared = false;
    if (m_doc.m_running.load()) return kErrBusy;
    m_thread.Wait();  // an earlier run of this object that has ended
    return kOk;
}

int CPlexorRun::EndPrepare(int rc) {
    m_prepared = rc == kOk;
    // Cleared here, not in the worker, so a Cancel pressed before the thread gets going counts.
    if (m_prepared) m_doc.m_cancel = false;
    else Release();
    return rc;
}

int CPlexorRun::Run() {
    if (!m_prepared) return kErrBadArgument;
    m_doc.m_running = true;
    m_sincePost = 0;
    int rc;
    try {
        rc = Body();
    } catch (const std::bad_alloc&) {
        m_ui.ShowMessage(BoxKind::Error, msg::kMemoryException);
        rc = kErrMemory;
    }
    Finish(rc);
    return rc;
}

int CPlexorRun::Start() {
    if (!m_prepared) return kErrBadArgument;
    if (m_thread.Started()) return kErrBusy;
    m_doc.m_running = true;  // before the thread runs, so the window refuses edits at once
    m_thread.Start([this] { Run(); });
    return kOk;
}

void CPlexorRun::SuperFrameDone(uint32_t index) {
    if (++m_sincePost == kProgressEvery) {
        m_sincePost = 0;
        m_ui.PostRunMessage(kRunProgress, static_cast<long>(index));
    }
}

void CPlexorRun::Finish(int rc) {
    m_result = rc;
    m_prepared = false;
    Release();
    m_doc.m_running = false;
    // Last: the handler may destroy this run.
    m_ui.PostRunMessage(kRunDone, rc == kOk ? 1 : 0);
}

}  // namespace plexor
