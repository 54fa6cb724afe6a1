/*
 * Holds the demux dialog's state between the document and the user. The constructor fills one row
 * per active TS of the current configuration, the setters edit rows, Accept checks them and Apply
 * writes them back. Rows and TS are matched by lane order alone, so the cursor and the active
 * lanes must stay the same from construction to Apply.
 */
#include "plexor/ui/CDemuxDialogModel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "plexor/core/DiskSpace.h"
#include "plexor/core/PlexorMessages.h"
#include "plexor/ui/PlexorUiTexts.h"
#include "plexor/ui/TreeTexts.h"

namespace plexor::ui {

namespace {

const CTmccElement* Current(const CBsFileInfo& doc) {
    const CTmccList& list = doc.m_tmccList;
    if (list.Count() == 0) return nullptr;
    // The clamp makes an out-of-range cursor usable: with 3 configurations, 5 picks index 2 and -1
    // picks index 0.
    return &list.At(std::clamp(list.m_cursor, 0, list.Count() - 1));
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

CDemuxDialogModel::CDemuxDialogModel(const CBsFileInfo& doc) {
    // Set before the rows, because DefaultPath builds on it.
    m_folder = OutputFolder(doc.m_path);
    if (const CTmccElement* t = Current(doc)) {
        for (int lane = 0; lane < kLanes; ++lane) {
            const CTsElement* ts = t->ActiveTs(lane);
            if (!ts) continue;
            Row& row = m_rows[size_t(m_count)];
            row.enabled = row.checked = true;
            row.path = ts->m_path.empty() ? DefaultPath(m_count) : ts->m_path;
            ++m_count;
        }
    }
}

std::string CDemuxDialogModel::DefaultPath(int row) const {
    char buf[4096];
    std::snprintf(buf, sizeof buf, kRowPath, m_folder.c_str(), row + 1);
    return buf;
}

void CDemuxDialogModel::SetFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    m_folder = folder;
    for (int r = 0; r < m_count; ++r) {
        Row& row = m_rows[size_t(r)];
        // A path without a slash has no folder to replace, so the row returns to its default;
        // otherwise the file name is kept, and /a/x.trp moved to /b becomes /b/x.trp.
        row.path = row.path.find('/') == std::string::npos ? DefaultPath(r) : m_folder + "/" + FileNameOf(row.path);
    }
}

void CDemuxDialogModel::SetChecked(int row, bool checked) {
    if (row >= 0 && row < m_count) m_rows[size_t(row)].checked = checked;
}

void CDemuxDialogModel::SetPath(int row, const std::string& path) {
    if (row < 0 || row >= m_count) return;
    Row& r = m_rows[size_t(row)];
    // Typing a different path voids the choice made in the save dialog, so Accept asks again
    // before replacing a file; setting the same text keeps it.
    if (r.path != path) r.chosen = false;
    r.path = path;
}

void CDemuxDialogModel::ChoosePath(int row, const std::string& path) {
    if (row < 0 || row >= m_count) return;
    m_rows[size_t(row)].path = path;
    m_rows[size_t(row)].chosen = true;
}

bool CDemuxDialogModel::Accept(IPlexorUi& ui) const {
    bool any = false;
    for (int r = 0; r < m_count; ++r) {
        const Row& row = m_rows[size_t(r)];
        if (!row.checked) continue;
        any = true;
        if (row.path.empty()) {
            char buf[128];
            std::snprintf(buf, sizeof buf, kEnterPath, r + 1);
            ui.ShowMessage(BoxKind::Error, buf);
            return false;
        }
    }
    if (!any) {
        ui.ShowMessage(BoxKind::Error, msg::kSelectTsToSave);
        return false;
    }
    // Replace questions wait until every checked row has a path, so nobody answers them for a
    // selection that is then refused.
    for (int r = 0; r < m_count; ++r) {
        const Row& row = m_rows[size_t(r)];
        if (row.checked && !row.chosen && Exists(row.path) && !ui.AskOkCancel(row.path + kAlreadyExists)) return false;
    }
    return true;
}

void CDemuxDialogModel::Apply(CBsFileInfo& doc) const {
    const CTmccElement* t = Current(doc);
    if (!t) return;
    int r = 0;
    for (int lane = 0; lane < kLanes && r < m_count; ++lane) {
        CTsElement* ts = t->ActiveTs(lane);
        if (!ts) continue;
        const Row& row = m_rows[size_t(r++)];
        ts->m_save = row.checked ? 1 : 0;
        // An unchecked row leaves the TS's earlier path alone.
        if (row.checked) ts->m_path = row.path;
    }
}

}  // namespace plexor::ui
