#include "orbitrax/dialogs/controls/qt/ModalRun.h"

#include <QApplication>
#include <QDialog>

int ExecModal(QDialog& dialog) {
    const int result = dialog.exec();
    // The dialog that is still open under this one (a box over a dialog), else the window under it.
    QWidget* next = QApplication::activeModalWidget();
    if (!next && dialog.parentWidget()) next = dialog.parentWidget()->window();
    if (next) next->activateWindow();
    return result;
}
