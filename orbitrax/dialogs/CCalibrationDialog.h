#pragma once
// "ISDB-T Clibration": the DAC gains and offsets of the modulator per reference channel. Every change is
// stored into the card at once; a value the card refuses is shown with its message and the card's value
// comes back into the field. "Save" writes NVRAM after a question; "Cancel" reloads it after a question.

#include <functional>

#include "orbitrax/app/UserInterface.h"
#include "orbitrax/dialogs/IIsdbtCalibration.h"

namespace orbitrax::dialogs {

class CCalibrationDialog {
public:
    static constexpr int kFirstChannel = 13;
    static constexpr int kChannels = 50;  // 13 to 62
    enum Field { kICoarse, kIFine, kIOffset, kQCoarse, kQFine, kQOffset };
    struct Range {
        int min, max;
    };
    static Range FieldRange(Field f);

    CCalibrationDialog(IIsdbtCalibration& card, UserInterface& ui) : m_card(card), m_ui(ui) {}

    // Opening: `stopPlay` stops a running play first; enters calibration mode and loads NVRAM (each
    // failure shown, and the values are then not shown), then shows channel 13.
    void Open(const std::function<void()>& stopPlay = {});
    bool ValuesShown() const { return m_shown; }

    int ChannelIndex() const { return m_index; }
    int Channel() const { return kFirstChannel + m_index; }
    const DacValues& Values() const { return m_values; }

    // A field changed: the six values go to the card; a refusal shows its message and reloads.
    void Change(Field field, int value);
    // Another channel (the list): the old channel's values are stored first; refused, the list stays.
    void SelectChannel(int index);
    void Next() { SelectChannel((m_index + 1) % kChannels); }
    void Previous() { SelectChannel((m_index + kChannels - 1) % kChannels); }
    void SetCalSignal(bool on);

    // "Save" and "Cancel": true when the dialog closes. A card that never went into calibration mode
    // has nothing to leave or save: both close (Cancel after its question) without asking the card.
    bool Save();
    bool Cancel();

private:
    void Reload();
    void ShowError(int code) { m_ui.ShowMessage(MessageKind::Error, CalibrationErrorText(code)); }

    IIsdbtCalibration& m_card;
    UserInterface& m_ui;
    bool m_entered = false;
    bool m_shown = false;
    int m_index = 0;
    DacValues m_values;
};

}  // namespace orbitrax::dialogs
