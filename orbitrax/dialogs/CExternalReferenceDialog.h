#pragma once
// "External Reference": the frequency of the reference input as one of three choices, handed back with
// its ratio of 27 MHz. The same choice stands behind the "ExtRef" button of the Clock and ISDB-T Clock
// Source dialogs, which show it as 27 x ratio with "%.1f".

#include <string>

#include "orbitrax/app/InstrumentSettings.h"
#include "orbitrax/engine/RateRatio.h"

namespace orbitrax::dialogs {

// The reference as the settings keep it: the choice and its ratio of 27 MHz.
struct ReferenceChoice {
    ExternalReference select = ExternalReference::Ref10MHz;
    RateRatio ratio{10, 27};

    static ReferenceChoice Of(ExternalReference select);  // one of the three choices
    // The stored ratio counts only for a reference of its own; the three choices imply theirs.
    static ReferenceChoice From(const InstrumentSettings& s) {
        if (s.m_extRefSelect >= ExternalReference::UserRatio) return {s.m_extRefSelect, {s.m_extRefNum, s.m_extRefDen}};
        return Of(s.m_extRefSelect);
    }
    // 27 x ratio, "%.1f".
    std::string ButtonText() const;
    // The clock source that "ExtRef" stands for with this reference; a ratio of its own (set remotely)
    // keeps `current` when that is an external-reference source.
    ClockSource Source(ClockSource current) const;
};

class CExternalReferenceDialog {
public:
    static constexpr int kChoices = 3;  // "10MHz", "27MHz", " ISDB-T  IFFT  Clock"
    static const char* ChoiceText(int index);

    explicit CExternalReferenceDialog(ReferenceChoice current);

    // -1 when the current reference is none of the three (a ratio set remotely).
    int Choice() const { return m_choice; }
    void Choose(int index);
    // What OK hands back.
    ReferenceChoice Result() const { return m_result; }

private:
    int m_choice;
    ReferenceChoice m_result;
};

}  // namespace orbitrax::dialogs
