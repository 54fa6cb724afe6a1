#include "orbitrax/dialogs/CCalibrationPasswordDialog.h"

#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {

bool CCalibrationPasswordDialog::Accept(UserInterface& ui) const {
    if (m_typed == m_expected) return true;
    ui.ShowMessage(MessageKind::Error, kPasswordWrong);
    return false;
}

}  // namespace orbitrax::dialogs
