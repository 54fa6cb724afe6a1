#pragma once
// "Clock": the play rate as a ratio of 27 MHz, the clock source, the external reference and the fixed
// elementary-stream rate. The Default Clock and External Reference dialogs open from its buttons through
// hooks, so that the controller is complete without a window.

#include <functional>

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/dialogs/CExternalReferenceDialog.h"
#include "orbitrax/dialogs/CRateFields.h"

#include "orbitrax/dialogs/DialogFormat.h"

namespace orbitrax::dialogs {

class CClockDialog {
public:
    // The radio buttons ("ExtRef 27" is hidden and never chosen).
    enum class Source { Internal = 0, ExtRef = 1, ExtParallel = 2, ExtSerial = 3 };

    struct Hooks {
        // "Default Rate": runs the Default Clock dialog; on OK its new default ratio (already stored).
        std::function<bool(RateRatio& defaultRatio)> defaultClock;
        // The reference button: runs the External Reference dialog; on OK the new choice.
        std::function<bool(ReferenceChoice& choice)> externalReference;
    };

    explicit CClockDialog(const CInstrument& instrument, Hooks hooks = {});

    CRateFields& Rate() { return m_rate; }
    const CRateFields& Rate() const { return m_rate; }
    // The three rate fields are read-only (an ISDB-T file through the modulator, or the 310M port).
    bool RateLocked() const { return m_rateLocked; }
    // "Ext P Clk" and "Ext S Clk" are disabled in the 310M port.
    bool ExternalClocksEnabled() const { return !m_port310m; }
    // The reference button and its "(MHz)" label follow "ExtRef".
    bool ReferenceEnabled() const { return m_source == Source::ExtRef; }
    std::string ReferenceText() const { return m_reference.ButtonText(); }

    Source ChosenSource() const { return m_source; }
    void ChooseSource(Source source);
    bool EsRateFixed() const { return m_esRateFixed; }
    void SetEsRateFixed(bool on) { m_esRateFixed = on; }

    // The buttons.
    void DefaultRate();
    void ChooseReference();

    // OK: nullptr, or the text to show with the dialog left open.
    const char* Check();
    bool Accept(UserInterface& ui) { return Passes(ui, Check()); }
    // What OK hands back.
    struct Result {
        RateRatio ratio;
        orbitrax::ClockSource source = orbitrax::ClockSource::Internal;
        ReferenceChoice reference;
        bool esRateFixed = false;
    };
    Result Take() const;
    // The frame applies the reference, the rate, the clock source and the fixed ES rate: 0 or the first
    // refusal's code.
    static int Apply(CInstrument& instrument, const Result& result);

private:
    Hooks m_hooks;
    CRateFields m_rate;
    bool m_rateLocked;
    bool m_port310m;
    Source m_source;
    orbitrax::ClockSource m_currentSource;
    ReferenceChoice m_reference;
    bool m_esRateFixed;
    RateRatio m_defaultRate;
    int m_defaultPacketSize;
    int m_packetSize;
};

}  // namespace orbitrax::dialogs
