/*
 * Opens a stream through the reader and fills the document's model; the path is recorded only
 * after success.
 */
#include "plexor/ui/CDeMuxDoc.h"

#include "plexor/core/PlexorResult.h"

namespace plexor::ui {

int CDeMuxDoc::Open(const std::string& path, IPlexorUi& ui) {
    const int rc = m_reader.Open(path, m_info, ui);
    if (rc != kOk) return rc;
    m_pathName = path;
    return kOk;
}

int CDeMuxDoc::ReadNextPeriod(IPlexorUi& ui) { return m_reader.NextPeriod(m_info, ui); }

}  // namespace plexor::ui
