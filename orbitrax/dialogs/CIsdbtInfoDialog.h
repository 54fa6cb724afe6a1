#pragma once
// "ISDB-T Information": the transmission parameters of the loaded file's TMCC (ARIB STD-B31 3.15), the
// current or the next configuration, one row per layer. A copy of the information is taken at opening.

#include <array>
#include <string>

#include "orbitrax/analysis/AnalysisTypes.h"

namespace orbitrax::dialogs {

class CIsdbtInfoDialog {
public:
    static constexpr const char* kTabs[2] = {" Current ", "Next"};
    struct Column {
        const char* title;
        int width;
    };
    static constexpr Column kColumns[5] = {
        {"Layer", 70}, {"Modulation", 120}, {"Code Rate", 90}, {"Segment", 80}, {"Time Interleaving", 100}};

    explicit CIsdbtInfoDialog(const orbitrax::analysis::IsdbtInfo& info) : m_info(info) {}

    int Tab() const { return m_tab; }
    void SetTab(int tab) { m_tab = tab == 1 ? 1 : 0; }

    std::string ModeText() const;   // "%d", or "-" for mode 0
    std::string GuardText() const;  // "1/32" ... "1/4"
    // "Partial Reception:" with "Yes"/"No", or for a sound broadcast "Digital Radio" with "3 Seg."/"1 Seg.".
    std::string PartialLabel() const;
    std::string PartialText() const;
    // The five texts of layer 0 to 2 (A to C), as the list shows them.
    std::array<std::string, 5> Row(int layer) const;

private:
    const orbitrax::analysis::IsdbtConfiguration& Config() const { return m_tab == 1 ? m_info.next : m_info.current; }

    orbitrax::analysis::IsdbtInfo m_info;
    int m_tab = 0;
};

}  // namespace orbitrax::dialogs
