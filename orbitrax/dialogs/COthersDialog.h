#pragma once
// "Others": the analysis standard and number display, the external start/stop input and the SPI output;
// its buttons open the ISDB and TDT/TOT dialogs (through hooks), which store their own settings at
// their OK.

#include <functional>

#include "orbitrax/app/CInstrument.h"

namespace orbitrax::dialogs {

class COthersDialog {
public:
    static constexpr int kStandards = 4;  // "ARIB", "ATSC", "DVB", "MPEG2"
    static const char* StandardText(int index);
    static ts::StreamType StandardAt(int index);
    static int IndexOf(ts::StreamType standard);
    static const char* NumericText(int index);  // "Decimal", "Hex", "Octal"
    static const char* EdgeText(int index);     // "Off", "Rise", "Fall"

    struct Hooks {
        std::function<void()> isdb;                       // the ISDB dialog
        std::function<void(ts::StreamType)> tdtTot;       // the TDT/TOT dialog, with the standard chosen now
    };

    COthersDialog(const CInstrument& instrument, Hooks hooks = {});

    int StandardIndex() const { return m_standard; }
    void ChooseStandard(int index);
    int NumericIndex() const { return m_numeric; }
    void ChooseNumeric(int index);
    int EdgeIndex() const { return m_edge; }
    void ChooseEdge(int index);
    bool SpiOutput() const { return m_spi; }
    void SetSpiOutput(bool on) { m_spi = on; }

    // What shows and what may be used, following the mode and the standard chosen now.
    bool RecordMode() const { return m_record; }
    bool ExternalRowVisible() const { return m_record; }
    const char* ExternalRowLabel() const { return "Ext Record Start"; }
    bool SpiEnabled() const { return !m_record; }
    bool IsdbEnabled() const;
    bool TimeButtonEnabled() const;
    const char* TimeButtonText() const;  // "STT" for ATSC, else "TDT/TOT"

    void OpenIsdb();
    void OpenTdtTot();

    // The frame's part of OK: the standard (in Record mode also the record standard), the numeric format,
    // the external start/stop input and the SPI output. `reanalyse` is called in Play mode when the
    // standard or the numeric format changed (the data file is opened again).
    int Apply(CInstrument& instrument, const std::function<void()>& reanalyse = {}) const;

private:
    Hooks m_hooks;
    bool m_record;
    int m_standard;
    int m_numeric;
    int m_edge;
    bool m_spi;
};

}  // namespace orbitrax::dialogs
