#pragma once
// Every dialog of the window face behind the frame's seam: the file dialogs, and the instrument's dialogs
// as the dialog commands run them over their Qt views. The window hands this object to the frame
// (CQtMainWindow::SetDialogs), so a menu command opens its dialog, and OK applies it to the instrument.

#include "orbitrax/dialogs/CDialogCommands.h"
#include "orbitrax/dialogs/controls/qt/CQtFileDialogs.h"
#include "orbitrax/dialogs/qt/CQtInstrumentDialogs.h"

namespace orbitrax::dialogs::qt {

class CQtDialogs : public CQtFileDialogs {
public:
    // `context` as DialogContextFor makes it; a wait it leaves unset keeps Qt's loop running.
    CQtDialogs(QWidget* parent, UserInterface& ui, CPrivateSetting* layout, CInstrument& instrument,
               CDialogCommands::Context context);

    void OpenDialog(uintptr_t command) override;

    CQtInstrumentDialogs& Views() { return m_views; }

private:
    CQtInstrumentDialogs m_views;
    CDialogCommands m_commands;
};

}  // namespace orbitrax::dialogs::qt
