/*
 * Asks the user for a file and hands the answer back in the instrument's own path form. Data files
 * go through CQtFileSelector, while presets and record files share Run, which differs by mode,
 * filter and extension. The FileChoice carries the starting point in and the result out, and a
 * cancelled dialog leaves it unchanged.
 */
#include "orbitrax/dialogs/controls/qt/CQtFileDialogs.h"

#include <QFileDialog>

#include "orbitrax/app/CRegistrySettings.h"
#include "orbitrax/dialogs/controls/qt/CQtFileSelector.h"
#include "orbitrax/dialogs/controls/qt/ModalRun.h"
#include "platform/DriveMap.h"

namespace {

// Qt splits the filters at ";;" and reads the patterns in the brackets.
constexpr char kPresetFilter[] = "Preset Files (*.set);;All Files (*.*)";
constexpr char kRecordFilter[] = "Ts File (*.trp *.ts);;All Files (*.*)";

QString Host(const std::string& path) {
    return QString::fromStdString(platform::Drives().ToHost(path));
}
std::string Instrument(const QString& host) {
    return platform::Drives().ToWindows(host.toStdString());
}

// The toolkit's dialog, with the default extension added to a name typed without one.
DialogResult Run(QWidget* parent, bool save, const QString& filter, const char* extension,
                 FileChoice& choice) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet; opening insists on an existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(extension);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // An empty folder or path leaves the toolkit's own starting point in place.
    if (!choice.folder.empty()) dialog.setDirectory(Host(choice.folder));
    if (!choice.path.empty()) dialog.selectFile(Host(choice.path));
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return DialogResult::Cancelled;
    choice.path = Instrument(dialog.selectedFiles().front());
    // The folder the dialog ended in, which may differ from the one it was given.
    choice.folder = Instrument(dialog.directory().absolutePath());
    return DialogResult::Ok;
}

}  // namespace

DialogResult CQtFileDialogs::SelectDataFile(FileChoice& choice) {
    // Stands in when no layout is set, so the selector starts from default order and widths, and
    // what it stores on closing is dropped. It is declared before the selector so that it outlives
    // it.
    CPrivateSetting fallback;
    CQtFileSelector selector(choice.folder, m_layout ? *m_layout : fallback, m_parent);
    if (ExecModal(selector) != QDialog::Accepted) return DialogResult::Cancelled;
    choice.path = selector.ChosenPath();
    choice.folder = selector.Folder();
    return DialogResult::Ok;
}

DialogResult CQtFileDialogs::OpenPresetFile(FileChoice& choice) {
    return Run(m_parent, false, kPresetFilter, "set", choice);
}

DialogResult CQtFileDialogs::SavePresetFile(FileChoice& choice) {
    return Run(m_parent, true, kPresetFilter, "set", choice);
}

DialogResult CQtFileDialogs::SaveRecordFile(FileChoice& choice) {
    return Run(m_parent, true, kRecordFilter, "trp", choice);
}
