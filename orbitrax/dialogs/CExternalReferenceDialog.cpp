#include "orbitrax/dialogs/CExternalReferenceDialog.h"

#include "orbitrax/dialogs/DialogFormat.h"

namespace orbitrax::dialogs {

ReferenceChoice ReferenceChoice::Of(ExternalReference select) {
    switch (select) {
        case ExternalReference::Ref27MHz: return {select, {1, 1}};
        case ExternalReference::IsdbtIfft: return {select, {512, 1701}};
        default: return {ExternalReference::Ref10MHz, {10, 27}};
    }
}

std::string ReferenceChoice::ButtonText() const {
    return Format("%.1f", ratio.den == 0 ? 0.0 : ratio.Mbps());
}

ClockSource ReferenceChoice::Source(ClockSource current) const {
    switch (select) {
        case ExternalReference::Ref10MHz: return ClockSource::ExtRef10MHz;
        case ExternalReference::Ref27MHz: return ClockSource::ExtRef27MHz;
        case ExternalReference::IsdbtIfft: return ClockSource::ExtRefIfft;
        default:
            if (current == ClockSource::ExtRef10MHz || current == ClockSource::ExtRef27MHz ||
                current == ClockSource::ExtRefIfft)
                return current;
            return ClockSource::ExtRef10MHz;
    }
}

const char* CExternalReferenceDialog::ChoiceText(int index) {
    static constexpr const char* kTexts[kChoices] = {"10MHz", "27MHz", " ISDB-T  IFFT  Clock"};
    return index >= 0 && index < kChoices ? kTexts[index] : "";
}

CExternalReferenceDialog::CExternalReferenceDialog(ReferenceChoice current) : m_result(current) {
    const int select = static_cast<int>(current.select);
    m_choice = select >= 0 && select < kChoices ? select : -1;
}

void CExternalReferenceDialog::Choose(int index) {
    if (index < 0 || index >= kChoices) return;
    m_choice = index;
    m_result = ReferenceChoice::Of(static_cast<ExternalReference>(index));
}

}  // namespace orbitrax::dialogs
