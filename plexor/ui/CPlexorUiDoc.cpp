/*
 * Ties the model to its file and to the run over it. Open and Save take the new path and clear the
 * modified flag only after success, so a failed call leaves both as they were. A run goes through
 * PrepareRun, StartRun and EndRun in that order.
 */
#include "plexor/ui/CPlexorUiDoc.h"

#include "plexor/core/CDemuxWriter.h"
#include "plexor/core/CMuxWriter.h"
#include "plexor/core/CfgFile.h"
#include "plexor/core/PlexorResult.h"
#include "plexor/ui/TreeTexts.h"

namespace plexor::ui {

CPlexorUiDoc::CPlexorUiDoc(int32_t mode) : m_info(mode) {}

CPlexorUiDoc::~CPlexorUiDoc() {
    if (m_run) {
        Cancel();  // the worker stops after the frame it is writing
        m_run->Wait();
    }
}

std::string CPlexorUiDoc::Title() const {
    return m_pathName.empty() ? m_untitled : FileNameOf(m_pathName);
}

int CPlexorUiDoc::Open(const std::string& path, IPlexorUi& ui) {
    const int rc = LoadCfgFile(path, m_info, ui);
    if (rc != kCfgOk) return rc;
    m_pathName = path;
    m_modified = false;
    return kOk;
}

int CPlexorUiDoc::Save(const std::string& path, IPlexorUi& ui) {
    if (IsDemux()) return kErrBadArgument;
    const int rc = SaveCfgFile(path, m_info, ui);
    if (rc != kCfgOk) return rc;
    m_pathName = path;
    m_modified = false;
    return kOk;
}

int CPlexorUiDoc::PrepareRun(IPlexorUi& ui, uint16_t dummyTsId) {
    if (Running()) return kErrBusy;
    // A run left from before goes first, so that after a failed Prepare m_run is null and StartRun
    // returns kErrBadArgument.
    EndRun();
    if (IsDemux()) {
        auto writer = std::make_unique<CDemuxWriter>(m_info, ui);
        const int rc = writer->Prepare();
        if (rc == kOk) m_run = std::move(writer);
        return rc;
    }
    auto writer = std::make_unique<CMuxWriter>(m_info, ui);
    // The model is compared in its saved form, and also when Prepare fails, because a failed
    // Prepare may already have altered it.
    const std::vector<uint8_t> before = SaveCfg(m_info);
    const int rc = writer->Prepare(dummyTsId);
    // Preparing may have filled the empty slots with the dummy and set the output path.
    if (SaveCfg(m_info) != before) m_modified = true;
    if (rc == kOk) m_run = std::move(writer);
    return rc;
}

int CPlexorUiDoc::StartRun() { return m_run ? m_run->Start() : kErrBadArgument; }

void CPlexorUiDoc::EndRun() { m_run.reset(); }

}  // namespace plexor::ui
