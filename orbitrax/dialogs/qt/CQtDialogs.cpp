#include "orbitrax/dialogs/qt/CQtDialogs.h"

#include <QEventLoop>
#include <QTimer>

namespace orbitrax::dialogs::qt {

namespace {

CDialogCommands::Context WithWait(CDialogCommands::Context context) {
    if (!context.wait) {
        context.wait = [](int ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        };
    }
    return context;
}

}  // namespace

CQtDialogs::CQtDialogs(QWidget* parent, UserInterface& ui, CPrivateSetting* layout, CInstrument& instrument,
                       CDialogCommands::Context context)
    : CQtFileDialogs(parent, layout),
      m_views(ui, parent),
      m_commands(instrument, ui, m_views, WithWait(std::move(context))) {}

void CQtDialogs::OpenDialog(uintptr_t command) {
    bool handled = false;
    m_commands.Handle(orbitrax::CommandMessage(command), handled);
}

}  // namespace orbitrax::dialogs::qt
