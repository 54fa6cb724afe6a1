/*
 * Edits the modulator's DAC values for one channel at a time, keeping a local copy beside the
 * card's. Open enters calibration mode and then loads NVRAM, and two flags record how far it got:
 * the calibration signal needs only the first step, field and channel changes need both. Edits go
 * to the card at once, while NVRAM is written only by Save.
 */
#include "orbitrax/dialogs/CCalibrationDialog.h"

#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {

const char* CalibrationErrorText(int code) {
    switch (code) {
        case -23999:
            return kMsgChannel;
        case -23998:
            return kMsgICoarse;
        case -23997:
            return kMsgIFine;
        case -23996:
            return kMsgIOffset;
        case -23995:
            return kMsgQCoarse;
        case -23994:
            return kMsgQFine;
        case -23993:
            return kMsgQOffset;
        default:
            return kCalErrorOccurred;
    }
}

CCalibrationDialog::Range CCalibrationDialog::FieldRange(Field f) {
    switch (f) {
        case kICoarse:
        case kQCoarse:
            return {0, 15};
        case kIFine:
        case kQFine:
            return {0, 255};
        // The two offsets are signed, unlike the coarse and fine gains.
        default:
            return {-1023, 1023};
    }
}

void CCalibrationDialog::Open(const std::function<void()>& stopPlay) {
    if (stopPlay) stopPlay();
    m_index = 0;
    if (m_card.EnterCalibration() < 0) {
        m_ui.ShowMessage(MessageKind::Error, kMsgEnterCal);
        return;
    }
    m_entered = true;
    if (m_card.LoadFromNvram() < 0) {
        m_ui.ShowMessage(MessageKind::Error, kMsgLoadCal);
        return;
    }
    m_shown = true;
    Reload();
}

void CCalibrationDialog::Reload() {
    // Reading into a temporary keeps the shown values intact when the card fails to answer.
    DacValues v;
    if (m_card.Values(Channel(), v) == 0) m_values = v;
}

void CCalibrationDialog::Change(Field field, int value) {
    if (!m_shown) return;  // nothing the card has shown to change
    DacValues v = m_values;
    // The order must match the Field enum, which indexes this array: kQCoarse is 3 and picks
    // qCoarse.
    int* fields[] = {&v.iCoarse, &v.iFine, &v.iOffset, &v.qCoarse, &v.qFine, &v.qOffset};
    *fields[field] = value;
    // The edit is made on a copy that replaces m_values only after the card accepts it, so a
    // refused value never becomes the current one.
    if (const int rc = m_card.Store(Channel(), v); rc < 0) {
        ShowError(rc);
        Reload();
        return;
    }
    m_values = v;
}

void CCalibrationDialog::SelectChannel(int index) {
    // Indexes run from 0 to 49, so 49 is channel 62 and 50 is ignored.
    if (!m_shown || index < 0 || index >= kChannels || index == m_index) return;
    if (const int rc = m_card.Store(Channel(), m_values); rc < 0) {
        ShowError(rc);
        return;
    }
    // Channel() is computed from m_index, so the store above must come before this change and the
    // reload after it.
    m_index = index;
    Reload();
}

void CCalibrationDialog::SetCalSignal(bool on) {
    if (!m_entered) return;
    if (const int rc = m_card.SetCalSignal(on); rc < 0) ShowError(rc);
}

bool CCalibrationDialog::Save() {
    if (!m_entered) return true;
    if (const int rc = m_card.Store(Channel(), m_values); rc < 0) ShowError(rc);
    // Cancel is the default answer, and anything but OK keeps the dialog open in calibration mode.
    if (m_ui.Ask(MessageKind::Information, kAskSaveCal, Buttons::OkCancel, Answer::Cancel) != Answer::Ok)
        return false;
    if (m_card.SaveToNvram() < 0) m_ui.ShowMessage(MessageKind::Error, kMsgSaveCal);
    if (m_card.ExitCalibration() < 0) {
        m_ui.ShowMessage(MessageKind::Error, kMsgExitCal);
        return false;
    }
    return true;
}

bool CCalibrationDialog::Cancel() {
    if (m_ui.Ask(MessageKind::Information, kAskExitWithoutSave, Buttons::OkCancel, Answer::Cancel) !=
        Answer::Ok)
        return false;
    if (!m_entered) return true;
    if (m_card.ExitCalibration() < 0) {
        m_ui.ShowMessage(MessageKind::Error, kMsgExitCal);
        return false;
    }
    // Edits were already stored in the card, so reloading NVRAM is what discards them.
    if (m_card.LoadFromNvram() < 0) {
        m_ui.ShowMessage(MessageKind::Error, kMsgLoadCal);
        return false;
    }
    return true;
}

}  // namespace orbitrax::dialogs
