#pragma once
// "ISDB-T RF Parameter": the modulator's UHF channel (13 to 62), set at OK.

#include "orbitrax/app/CHwcIsdbTModulator.h"
#include "orbitrax/app/UserInterface.h"

namespace orbitrax::dialogs {

class CRfParameterDialog {
public:
    static constexpr int kFirst = CHwcIsdbTModulator::kFirstChannel;
    static constexpr int kLast = CHwcIsdbTModulator::kLastChannel;

    explicit CRfParameterDialog(CHwcIsdbTModulator& modulator)
        : m_modulator(modulator), m_channel(modulator.Channel()) {}

    // The list position of the channel (0 for 13).
    int Index() const { return m_channel - kFirst; }
    int Channel() const { return m_channel; }
    void Choose(int index) { m_channel = kFirst + index; }

    // Sets the channel through the modulator; false (after "Bad Channel Number") keeps the dialog open.
    bool Accept(UserInterface& ui) const;

private:
    CHwcIsdbTModulator& m_modulator;
    int m_channel;
};

}  // namespace orbitrax::dialogs
