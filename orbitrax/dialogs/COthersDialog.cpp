#include "orbitrax/dialogs/COthersDialog.h"

namespace orbitrax::dialogs {

namespace {
using ts::StreamType;
constexpr StreamType kListed[COthersDialog::kStandards] = {StreamType::Arib, StreamType::Atsc, StreamType::Dvb,
                                                           StreamType::Mpeg2};
}  // namespace

const char* COthersDialog::StandardText(int index) {
    static constexpr const char* kTexts[kStandards] = {"ARIB", "ATSC", "DVB", "MPEG2"};
    return index >= 0 && index < kStandards ? kTexts[index] : "";
}

ts::StreamType COthersDialog::StandardAt(int index) {
    return index >= 0 && index < kStandards ? kListed[index] : StreamType::Arib;
}

int COthersDialog::IndexOf(ts::StreamType standard) {
    for (int i = 0; i < kStandards; ++i)
        if (kListed[i] == standard) return i;
    return 0;
}

const char* COthersDialog::NumericText(int index) {
    static constexpr const char* kTexts[3] = {"Decimal", "Hex", "Octal"};
    return index >= 0 && index < 3 ? kTexts[index] : "";
}

const char* COthersDialog::EdgeText(int index) {
    static constexpr const char* kTexts[3] = {"Off", "Rise", "Fall"};
    return index >= 0 && index < 3 ? kTexts[index] : "";
}

COthersDialog::COthersDialog(const CInstrument& instrument, Hooks hooks)
    : m_hooks(std::move(hooks)), m_record(instrument.IsRecordMode()) {
    const InstrumentSettings& s = instrument.Settings();
    m_standard = IndexOf(s.m_standard);
    m_numeric = static_cast<int>(s.m_numeric);
    m_edge = static_cast<int>(s.m_externalStartStop);
    m_spi = s.m_spiOutput;
}

void COthersDialog::ChooseStandard(int index) {
    if (index >= 0 && index < kStandards) m_standard = index;
}

void COthersDialog::ChooseNumeric(int index) {
    if (index >= 0 && index < 3) m_numeric = index;
}

void COthersDialog::ChooseEdge(int index) {
    if (index >= 0 && index < 3) m_edge = index;
}

bool COthersDialog::IsdbEnabled() const {
    return !m_record && StandardAt(m_standard) == StreamType::Arib;
}

bool COthersDialog::TimeButtonEnabled() const {
    return !m_record && StandardAt(m_standard) != StreamType::Mpeg2;
}

const char* COthersDialog::TimeButtonText() const {
    return StandardAt(m_standard) == StreamType::Atsc ? "STT" : "TDT/TOT";
}

void COthersDialog::OpenIsdb() {
    if (IsdbEnabled() && m_hooks.isdb) m_hooks.isdb();
}

void COthersDialog::OpenTdtTot() {
    if (TimeButtonEnabled() && m_hooks.tdtTot) m_hooks.tdtTot(StandardAt(m_standard));
}

int COthersDialog::Apply(CInstrument& instrument, const std::function<void()>& reanalyse) const {
    const InstrumentSettings& s = instrument.Settings();
    const StreamType standard = StandardAt(m_standard);
    const auto numeric = static_cast<orbitrax::analysis::NumericFormat>(m_numeric);
    const bool changed = s.m_standard != standard || s.m_numeric != numeric;
    if (int rc = instrument.SetStandard(standard); rc < 0) return rc;
    if (int rc = instrument.SetNumeric(numeric); rc < 0) return rc;
    if (m_record) instrument.SetRecordStreamType(standard);
    const auto edge = static_cast<TriggerEdge>(m_edge);
    if (s.m_externalStartStop != edge) {
        if (int rc = instrument.SetExternalStartStop(edge); rc < 0) return rc;
    }
    if (s.m_spiOutput != m_spi) instrument.SetSpiOutput(m_spi);
    if (!m_record && changed && reanalyse) reanalyse();
    return 0;
}

}  // namespace orbitrax::dialogs
