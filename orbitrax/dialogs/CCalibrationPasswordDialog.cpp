/*
 * Checks the typed password against the stored hash and reports a mismatch, leaving the typed text
 * as it was.
 */
#include "orbitrax/dialogs/CCalibrationPasswordDialog.h"

#include "orbitrax/app/PasswordHash.h"
#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {

bool CCalibrationPasswordDialog::Accept(UserInterface& ui) const {
    if (PasswordMatches(m_typed, m_storedHash)) return true;
    ui.ShowMessage(MessageKind::Error, kPasswordWrong);
    return false;
}

}  // namespace orbitrax::dialogs
