#include "orbitrax/dialogs/CPcrInitialDialog.h"

#include "orbitrax/dialogs/DialogFormat.h"
#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {

namespace {
constexpr int64_t kBaseLimit = int64_t(1) << 33;
constexpr int64_t kExtLimit = 300;
}  // namespace

// The extension is judged on the whole number typed: cut to 16 bits first, 65536 would pass as 0.
const char* CPcrInitialDialog::Check() const {
    const int64_t base = ReadNumber(m_base);
    if (base < 0 || base >= kBaseLimit) return kPcrBaseOutOfLimits;
    const int64_t ext = ReadNumber(m_ext);
    if (ext < 0 || ext >= kExtLimit) return kPcrExtOutOfLimits;
    return nullptr;
}

uint64_t CPcrInitialDialog::Base() const {
    return uint64_t(ReadNumber(m_base));
}

uint16_t CPcrInitialDialog::Ext() const {
    return uint16_t(ReadNumber(m_ext));
}

}  // namespace orbitrax::dialogs
