/*
 * Turns the window's commands into dialogs and changes of the document's TMCC list. The editing
 * commands test the mode, the cursor and the run themselves, so they hold even when called without
 * asking Enabled. Changes are made to the last TMCC, the list's cursor says which one is shown,
 * and a completed change ends in Changed, which selects the root and has the tree redrawn. A run
 * goes from Execute through the progress messages to a final OnRunMessage, which lets go of the
 * run and puts the cursor back on the first TMCC.
 */
#include "plexor/ui/CPlexorViewController.h"

#include <algorithm>

#include "plexor/core/CTsFileProbe.h"
#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"
#include "plexor/ui/CDemuxDialogModel.h"
#include "plexor/ui/CTmccEditModel.h"
#include "plexor/ui/CTsEditModel.h"
#include "plexor/ui/PlexorUiTexts.h"
#include "plexor/ui/TreeTexts.h"

namespace plexor::ui {

namespace {

}  // namespace

int ConfigurationIcon(int32_t mode) {
    switch (mode) {
        case kModeDemux: return kIconDemux;
        case kModeSTmcc: return kIconSTmcc;
        case kModeMuxSTmcc: return kIconMuxSTmcc;
        default: return kIconMux;
    }
}

CPlexorViewController::CPlexorViewController(CPlexorUiDoc& doc, IPlexorUi& ui, IPlexorDialogs& dialogs,
                                             CPlexorSettings& settings)
    : m_doc(doc), m_ui(ui), m_dialogs(dialogs), m_settings(settings) {}

CTmccElement* CPlexorViewController::Current() {
    CTmccList& list = List();
    // Without this return the clamp's upper bound would be -1, below its lower bound, which
    // std::clamp does not allow.
    if (list.Count() == 0) return nullptr;
    // The corrected cursor is stored: in a list of two, a cursor of 2 becomes 1. The const
    // overload corrects only its result and leaves the stored cursor alone.
    list.m_cursor = std::clamp(list.m_cursor, 0, list.Count() - 1);
    return &list.At(list.m_cursor);
}

const CTmccElement* CPlexorViewController::Current() const {
    const CTmccList& list = List();
    return list.Count() == 0 ? nullptr : &list.At(std::clamp(list.m_cursor, 0, list.Count() - 1));
}

// A cursor past the end counts as on the last TMCC; an empty list has no last one.
bool CPlexorViewController::OnLast() const { return List().Count() > 0 && List().m_cursor >= List().Count() - 1; }

void CPlexorViewController::OnFirstShow() {
    // The default TMCC does not mark the document as modified, so an untouched new document stays
    // unmodified.
    if (List().Count() == 0 && !m_doc.IsDemux()) List().AddTmcc(CTmccElement{});
    Changed(false);
}

CPlexorViewController::Item CPlexorViewController::Root() const {
    Item root;
    root.icon = ConfigurationIcon(m_doc.Mode());
    const CTmccElement* t = Current();
    root.text = t ? TmccItemText(*t) : kEmptyTmccItem;
    return root;
}

std::vector<CPlexorViewController::Item> CPlexorViewController::Children() const {
    std::vector<Item> items;
    const CTmccElement* t = Current();
    if (!t) return items;
    for (int lane = 0; lane < kLanes; ++lane) {
        const CTsElement* ts = t->ActiveTs(lane);
        if (!ts) continue;
        Item item;
        item.lane = lane;
        item.icon = kIconTs;
        // The number shown counts the active TS, while item.lane keeps the real lane. With lanes 0
        // and 3 in use the texts are numbered 1 and 2, but Select, Edit and Delete still work with
        // 0 and 3.
        item.text = TsItemText(int(items.size() + 1), *ts);
        items.push_back(item);
    }
    return items;
}

bool CPlexorViewController::Enabled(Command c) const {
    const int mode = m_doc.Mode();
    const bool empty = List().Count() == 0;
    const bool running = m_doc.Running();
    const CTmccElement* cur = Current();
    switch (c) {
        case Command::Add:
            if (running || mode == kModeDemux) return false;
            // This mode holds a single TS, so Add is open only until the shown TMCC has one.
            if (mode == kModeSTmcc) return !cur || cur->ActiveCount() == 0;
            return empty || OnLast();
        case Command::Delete:
            if (running || mode == kModeDemux) return false;
            if (mode == kModeSTmcc) return !empty;
            return OnLast();
        case Command::First:
        case Command::Previous:
            return !empty && List().m_cursor > 0;
        case Command::Next:
        case Command::Last:
            // In a demultiplexing document the last TMCC in the list is only the last one read so
            // far, so Next and Last stay enabled there while more periods may follow.
            return !empty && ((mode == kModeDemux && m_doc.MorePeriodsMayFollow()) || !OnLast());
        case Command::Execute:
            return !running && !empty && List().At(List().Count() - 1).ActiveCount() > 0;
        case Command::Save:
        case Command::SaveAs:
            return mode != kModeDemux;
    }
    return false;
}

bool CPlexorViewController::Editable() {
    if (!m_doc.Running()) return true;
    m_ui.ShowMessage(BoxKind::Error, kRunGoingOn);
    return false;
}

void CPlexorViewController::Changed(bool modified) {
    if (modified) m_doc.SetModified();
    // A selected lane may be empty or hold another TS once the tree changes, so the selection
    // returns to the root before the callback draws it.
    m_selection = kRootSelected;
    if (m_onChanged) m_onChanged();
}

// What is added depends on the state: an empty list gets a TMCC; a TMCC without TS gets a TS
// whatever is selected; one with TS gets a following TMCC when the root is selected and another TS
// otherwise.
void CPlexorViewController::Add() {
    if (m_doc.IsDemux() || !Editable()) return;
    if (List().Count() > 0 && !OnLast() && m_doc.Mode() != kModeSTmcc) {
        m_dialogs.Beep();
        return;
    }
    const CTmccElement* cur = Current();
    if (!cur) return AddTmcc();
    if (cur->ActiveCount() > 0) {
        if (m_doc.Mode() == kModeSTmcc) {
            m_ui.ShowMessage(BoxKind::Error, kOnlyOneItem);
            return;
        }
        if (m_selection == kRootSelected) return AddTmcc();
    }
    AddTs({});
}

void CPlexorViewController::AddTmcc() {
    CTmccList& list = List();
    CTmccElement fresh;
    int k = -1;
    if (CTmccElement* last = list.Last()) {
        // The last TMCC must pass its check and have its free slots filled before another may
        // follow it. The filling is kept even if one of the dialogs below is cancelled.
        if (list.CheckTmcc(*last, m_ui) != kOk) return;
        const uint32_t used = last->UsedSlots();
        if (list.FillDummy(m_ui, m_settings.m_defaultTsId) != kOk) return;
        if (last->UsedSlots() != used) Changed(true);  // the dummy shows at once
        std::vector<int> numbers;
        int n = 0;
        for (int lane = 0; lane < kLanes; ++lane) {
            const CTsElement* ts = last->ActiveTs(lane);
            if (!ts) continue;
            // Dummies are counted but not offered, so the numbers match those in the tree. With a
            // dummy as the second of three TS the choice is 1 or 3, and choosing 3 makes k 2.
            ++n;
            if (!ts->IsDummy()) numbers.push_back(n);
        }
        int chosen = numbers.empty() ? 0 : numbers.front();
        if (numbers.empty() || !m_dialogs.AddTmcc(numbers, chosen)) return;
        k = chosen - 1;
        // The proposed order is one more than the last and wraps to 0 after kOrderOfChangeCount -
        // 1.
        fresh.m_order = static_cast<uint8_t>((last->m_order + 1) % kOrderOfChangeCount);
    }
    CTmccEditModel model(fresh, m_doc.Mode());
    if (!m_dialogs.EditTmcc(model)) return;
    model.Apply(fresh);
    if (k < 0) {
        list.AddTmcc(fresh);
    } else {
        // The order is kept aside and written to the new last TMCC after the call, so the value
        // from the dialog stands whatever AddTmccAfterTs sets.
        const uint8_t order = fresh.m_order;
        if (list.AddTmccAfterTs(k, fresh, m_ui) != kOk) return;
        list.Last()->m_order = order;  // as edited
    }
    list.m_cursor = list.Count() - 1;
    Changed(true);
}

void CPlexorViewController::AddTs(const std::string& droppedPath) {
    CTmccList& list = List();
    if (m_doc.Mode() == kModeSTmcc && list.Last() && list.Last()->ActiveCount() > 0) {
        m_ui.ShowMessage(BoxKind::Error, msg::kTsLimit);
        return;
    }
    uint32_t limit = 0;
    // CanAddTs also delivers the slot limit that the edit model uses for its defaults and checks.
    if (list.CanAddTs(m_ui, limit) != kOk) return;
    std::string path = droppedPath;
    // A dropped file brings its path along and skips the file dialog.
    if (path.empty() && !m_dialogs.AskOpenPath(kTsSaveDialog, path)) return;
    if (path.empty()) {
        m_ui.ShowMessage(BoxKind::Error, msg::kSelectATsFile);
        return;
    }
    TsFileFacts facts;
    const int probed = m_doc.Mode() == kModeMuxSTmcc ? ProbeSTmcc(path, facts, m_ui) : ProbePlainTs(path, facts, m_ui);
    if (probed != kOk) return;
    CTsEditModel::Setup setup;
    setup.docMode = m_doc.Mode();
    setup.slotLimit = limit;
    CTsEditModel model(CTsElement{}, setup);
    model.TakeFile(path, facts);
    if (!m_dialogs.EditTs(model)) return;
    CTsElement ts;
    model.Apply(ts);
    // The list has the last word: if it refuses the TS, the document is not marked as modified.
    if (list.AddTs(ts, m_ui) != kOk) return;
    Changed(true);
}

void CPlexorViewController::Delete() {
    if (m_doc.IsDemux() || !Editable()) return;
    if (m_doc.Mode() != kModeSTmcc && !OnLast()) {
        m_dialogs.Beep();
        return;
    }
    CTmccList& list = List();
    // This value and kRootSelected are negative and no lanes, so both are dealt with before
    // m_selection is used as a lane.
    if (m_selection == kNothingSelected) {
        m_ui.ShowMessage(BoxKind::Error, kSelectATs);
        return;
    }
    if (m_selection == kRootSelected) {
        if (!list.Last() || !m_dialogs.Confirm(kRemoveTmcc)) return;
        if (list.RemoveLastTmcc() != kOk) {
            m_ui.ShowMessage(BoxKind::Error, kCannotDelete);
            return;
        }
        Changed(true);
        return;
    }
    CTmccElement* last = list.Last();
    const CTsElement* ts = last ? last->ActiveTs(m_selection) : nullptr;
    if (!ts) {
        m_ui.ShowMessage(BoxKind::Error, kCannotDelete);
        return;
    }
    if (!m_dialogs.Confirm(kRemoveTs)) return;
    if (list.RemoveTs(ts) != kOk) {
        m_ui.ShowMessage(BoxKind::Error, kCannotDelete);
        return;
    }
    Changed(true);
}

void CPlexorViewController::First() {
    if (List().Count() == 0) return;
    List().m_cursor = 0;
    Changed(false);
}

void CPlexorViewController::Previous() {
    if (List().Count() == 0) return;
    if (List().m_cursor <= 0) {
        m_ui.ShowMessage(BoxKind::Information, kFirstTmcc);
        return;
    }
    --List().m_cursor;
    Changed(false);
}

void CPlexorViewController::Next() {
    if (List().Count() == 0) return;
    if (OnLast()) {
        // Past the last TMCC read, the next period is fetched from the stream. Only kErrNoTmcc
        // gets a message here, as ReadNextPeriod shows its other errors itself, and the cursor
        // moves only on success.
        const int rc = m_doc.MorePeriodsMayFollow() ? m_doc.ReadNextPeriod(m_ui) : kErrNoTmcc;
        if (rc == kErrNoTmcc) m_ui.ShowMessage(BoxKind::Information, kLastTmcc);
        if (rc == kOk) List().m_cursor = List().Count() - 1;
        Changed(false);
        return;
    }
    ++List().m_cursor;
    Changed(false);
}

void CPlexorViewController::Last() {
    if (List().Count() == 0) return;
    // Reads on until no period is left or a read fails; the cursor then goes to the last TMCC that
    // was read.
    while (m_doc.MorePeriodsMayFollow() && m_doc.ReadNextPeriod(m_ui) == kOk) {
    }
    List().m_cursor = List().Count() - 1;
    Changed(false);
}

void CPlexorViewController::Execute() {
    if (m_doc.Running()) return;
    if (m_doc.IsDemux()) {
        const CTmccElement* cur = Current();
        if (!cur) {
            m_ui.ShowMessage(BoxKind::Error, msg::kNotFoundTmcc);
            return;
        }
        if (cur->ActiveCount() == 0) {
            m_ui.ShowMessage(BoxKind::Error, msg::kNotFoundTs);
            return;
        }
        CDemuxDialogModel model(m_doc.Info());
        if (!m_dialogs.Demux(model)) return;
        // The dialog's choices must be in the model before PrepareRun, because the run works on
        // its own copy.
        model.Apply(m_doc.Info());
    }
    const int rc = m_doc.PrepareRun(m_ui, m_settings.m_defaultTsId);
    Changed(false);  // the dummy filling shows at once
    if (rc != kOk) return;
    // The run exists only after a successful PrepareRun, so its total is asked for here. The
    // progress model must be in place before StartRun, as OnRunMessage ignores messages while
    // there is none.
    m_progress = std::make_unique<CProgressModel>(m_doc.CurrentRun()->TotalSuperFrames());
    m_runStart = std::chrono::steady_clock::now();
    m_dialogs.ShowProgress(*m_progress);
    if (m_doc.StartRun() != kOk) {
        m_dialogs.CloseProgress(false);
        m_progress.reset();
    }
}

void CPlexorViewController::OnRunMessage(int wParam, long lParam) {
    if (!m_progress) return;
    if (wParam == kRunProgress) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_runStart).count();
        // The message carries a zero-based super-frame number, so 0 means that one has been
        // written.
        m_progress->Update(static_cast<uint32_t>(lParam + 1), elapsed);
        m_dialogs.ShowProgress(*m_progress);
        return;
    }
    // What follows handles the end of the run, where a positive lParam means success. The window
    // is closed before the model it was shown with is destroyed.
    if (lParam > 0) {
        m_progress->Complete();
        m_dialogs.ShowProgress(*m_progress);
    }
    m_dialogs.CloseProgress(lParam > 0);
    m_progress.reset();
    m_doc.EndRun();
    List().m_cursor = 0;
    Changed(false);
}

void CPlexorViewController::Edit(int item) {
    CTmccElement* cur = Current();
    if (!cur) return;
    const bool readOnly = m_doc.IsDemux() || !OnLast() || m_doc.Running();
    if (item == kRootSelected) {
        // Passing kModeDemux makes the edit model read-only, whatever the document's own mode.
        CTmccEditModel model(*cur, readOnly ? kModeDemux : m_doc.Mode());
        if (!m_dialogs.EditTmcc(model) || readOnly) return;
        model.Apply(*cur);
        Changed(true);
        return;
    }
    CTsElement* ts = cur->ActiveTs(item);
    if (!ts) return;
    CTsEditModel::Setup setup;
    setup.docMode = m_doc.Mode();
    // A TS whose start differs from that of this TMCC is only shown, even on the last TMCC.
    setup.readOnly = readOnly || ts->m_start != cur->m_start;
    // The TS may use its own slots again: if 40 are used and 10 of them are its own, the limit is
    // kSlotsPerFrame - 30.
    setup.slotLimit = kSlotsPerFrame - (cur->UsedSlots() - ts->m_contractSlots);
    CTsEditModel model(*ts, setup);
    if (!m_dialogs.EditTs(model) || setup.readOnly) return;
    model.Apply(*ts);
    // The TS's Apply updates its duration, so the TMCC's is reset only after it.
    cur->ResetDuration();
    Changed(true);
}

void CPlexorViewController::DropFile(const std::string& path) {
    if (m_doc.IsDemux()) {
        m_ui.ShowMessage(BoxKind::Error, kDemuxNoChange);
        return;
    }
    if (!Editable()) return;
    if (List().Count() == 0 || !OnLast()) {
        m_dialogs.Beep();
        return;
    }
    // Goes straight to AddTs, so unlike Add the selection plays no part and no new TMCC is begun.
    AddTs(path);
}

}  // namespace plexor::ui
