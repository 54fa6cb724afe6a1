#include "orbitrax/dialogs/CRfParameterDialog.h"

#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {

bool CRfParameterDialog::Accept(UserInterface& ui) const {
    if (m_modulator.SetChannel(m_channel) < 0) {
        ui.ShowMessage(MessageKind::Error, kBadChannel);
        return false;
    }
    return true;
}

}  // namespace orbitrax::dialogs
