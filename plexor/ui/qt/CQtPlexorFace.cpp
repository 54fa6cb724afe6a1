/*
 * Turns requests from the core and the view controller into Qt dialogs over one window. Questions,
 * editors and file dialogs block until the user answers. What a run sends from its worker is
 * queued to this object's thread instead. The progress window is the one dialog kept between
 * calls: the first ShowProgress() creates it and CloseProgress() gives it up.
 */
#include "plexor/ui/qt/CQtPlexorFace.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include "plexor/core/PlexorResult.h"
#include "plexor/ui/CPlexorViewController.h"
#include "plexor/ui/qt/CQtAddTmccDialog.h"
#include "plexor/ui/qt/CQtDemuxDialog.h"
#include "plexor/ui/qt/CQtEditTmccDialog.h"
#include "plexor/ui/qt/CQtEditTsDialog.h"
#include "plexor/ui/qt/CQtProgressDialog.h"
#include "plexor/ui/qt/QtTexts.h"

namespace plexor::ui::qt {

namespace {
constexpr int kFullBarMs = 500;  // a finished run shows its full bar this long
constexpr const char* kTitle = "Plexor";
}  // namespace

CQtPlexorFace::CQtPlexorFace(QWidget* window) : QObject(window), m_window(window) {}

// The progress dialog is a child of the window, but its Cancel callback holds this face, so it
// goes with the face.
CQtPlexorFace::~CQtPlexorFace() { delete m_progress; }

void CQtPlexorFace::ShowMessage(BoxKind kind, const std::string& text) {
    // The text is copied into the queued call, since the worker's string may be gone when it runs.
    // On that second pass the threads match and the box opens.
    if (QThread::currentThread() != thread()) {
        // From a run's worker: shown when the window's thread gets to it; the worker goes on.
        QMetaObject::invokeMethod(this, [this, kind, text] { ShowMessage(kind, text); }, Qt::QueuedConnection);
        return;
    }
    const auto icon = kind == BoxKind::Error     ? QMessageBox::Critical
                      : kind == BoxKind::Warning ? QMessageBox::Warning
                                                 : QMessageBox::Information;
    if (kind == BoxKind::Error) QApplication::beep();
    QMessageBox box(icon, kTitle, Q(text), QMessageBox::Ok, m_window);
    box.exec();
}

bool CQtPlexorFace::AskOkCancel(const std::string& text) {
    QMessageBox box(QMessageBox::Question, kTitle, Q(text), QMessageBox::Ok | QMessageBox::Cancel, m_window);
    return box.exec() == QMessageBox::Ok;
}

// The path is both the suggestion shown and the result; on cancel it stays as it was.
bool CQtPlexorFace::AskSavePath(const SaveDialogSpec& spec, std::string& path) {
    QFileDialog d(m_window, QString(), Q(path), QtFilter(spec.filter));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(spec.defaultExt);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
    path = S(d.selectedFiles().front());
    return true;
}

// Queued even from the window's own thread, so the caller goes on before the controller acts. The
// controller is tested on delivery, because the view may have detached it in between.
void CQtPlexorFace::PostRunMessage(int wParam, long lParam) {
    QMetaObject::invokeMethod(
        this,
        [this, wParam, lParam] {
            if (m_controller) m_controller->OnRunMessage(wParam, lParam);
        },
        Qt::QueuedConnection);
}

// False means cancelled or a probe that did not return kOk; in the second case path already holds
// the new file. Without a mode source the file is probed as plain TS, as for kModeMux.
bool CQtPlexorFace::ChooseTsFile(std::string& path, TsFileFacts& facts) {
    if (!AskOpenPath(kTsSaveDialog, path)) return false;
    const int mode = m_mode ? m_mode() : kModeMux;
    return (mode == kModeMuxSTmcc ? ProbeSTmcc(path, facts, *this) : ProbePlainTs(path, facts, *this)) == kOk;
}

bool CQtPlexorFace::EditTs(CTsEditModel& model) {
    CQtEditTsDialog d(model, *this, [this](std::string& p, TsFileFacts& f) { return ChooseTsFile(p, f); }, m_window);
    return d.exec() == QDialog::Accepted;
}

bool CQtPlexorFace::EditTmcc(CTmccEditModel& model) {
    CQtEditTmccDialog d(model, m_window);
    return d.exec() == QDialog::Accepted;
}

bool CQtPlexorFace::AddTmcc(const std::vector<int>& numbers, int& chosen) {
    CQtAddTmccDialog d(numbers, m_window);
    // 0 stands for no choice, so OK with nothing picked counts as a cancel.
    if (d.exec() != QDialog::Accepted || d.Chosen() == 0) return false;
    chosen = d.Chosen();
    return true;
}

bool CQtPlexorFace::Demux(CDemuxDialogModel& model) {
    CQtDemuxDialog d(model, *this, m_window);
    return d.exec() == QDialog::Accepted;
}

bool CQtPlexorFace::AskOpenPath(const SaveDialogSpec& spec, std::string& path) {
    const QString p = QFileDialog::getOpenFileName(m_window, QString(), Q(path), QtFilter(spec.filter));
    if (p.isEmpty()) return false;
    path = S(p);
    return true;
}

bool CQtPlexorFace::Confirm(const std::string& text) {
    QMessageBox box(QMessageBox::Question, "Confirm", Q(text), QMessageBox::Ok | QMessageBox::Cancel, m_window);
    return box.exec() == QMessageBox::Ok;
}

void CQtPlexorFace::ShowProgress(const CProgressModel& model) {
    if (!m_progress) {
        m_progress = new CQtProgressDialog(
            [this] {
                if (m_controller) m_controller->CancelRun();
            },
            m_window);
    }
    m_progress->Show(model);
}

void CQtPlexorFace::CloseProgress(bool succeeded) {
    if (!m_progress) return;
    CQtProgressDialog* p = m_progress;
    // Cleared first, so a run started within the next 500 ms gets a progress window of its own.
    m_progress = nullptr;
    if (!succeeded) {
        delete p;
        return;
    }
    // With the dialog as the timer's context, the call is dropped if the window deletes the dialog
    // first.
    QTimer::singleShot(kFullBarMs, p, [p] { p->deleteLater(); });
}

void CQtPlexorFace::Beep() { QApplication::beep(); }

}  // namespace plexor::ui::qt
