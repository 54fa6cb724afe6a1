#include "orbitrax/dialogs/CRateFields.h"

#include <cstdlib>

#include "orbitrax/dialogs/DialogFormat.h"
#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {

std::string CRateFields::RateTextOf(RateRatio ratio) {
    return Format("%.6f", ratio.Mbps());
}

void CRateFields::Show(RateRatio ratio) {
    m_num = std::to_string(ratio.num);
    m_den = std::to_string(ratio.den);
    m_rate = RateTextOf(ratio);
    m_rateChanged = false;
}

const char* CRateFields::LeaveRate() {
    char* end = nullptr;
    const double mbps = std::strtod(m_rate.c_str(), &end);
    RateRatio ratio;
    if (end == m_rate.c_str() || RateToRatio(mbps, ratio) != kClockOk) return kCannotCalculateRateText;
    Show(ratio);
    return nullptr;
}

const char* CRateFields::LeaveRatio() {
    if (m_num.empty() || m_den.empty()) return nullptr;
    const int64_t n = ReadNumber(m_num), m = ReadNumber(m_den);
    if (m == 0) return kDivideByZero;
    uint64_t rn = 0, rm = 0;
    if (n <= 0 || m < 0 || ReduceRatio64(uint64_t(n), uint64_t(m), rn, rm) != kClockOk) return nullptr;
    m_num = std::to_string(rn);
    m_den = std::to_string(rm);
    m_rate = Format("%.6f", 27.0 * double(rn) / double(rm));
    m_rateChanged = false;
    return nullptr;
}

const char* CRateFields::CheckRange() const {
    const int64_t n = ReadNumber(m_num), m = ReadNumber(m_den);
    uint64_t rn = 0, rm = 0;
    if (n <= 0 || m <= 0 || ReduceRatio64(uint64_t(n), uint64_t(m), rn, rm) != kClockOk) return kDataRateOutOfRange;
    // The terms must fit what the synthesiser's setters take, once reduced.
    if (!RatioInRange(rn, rm)) return kDataRateOutOfRange;
    return RateInRange(27.0 * double(rn) / double(rm)) ? nullptr : kDataRateOutOfRange;
}

RateRatio CRateFields::Ratio() const {
    uint64_t rn = 1, rm = 1;
    ReduceRatio64(uint64_t(ReadNumber(m_num)), uint64_t(ReadNumber(m_den)), rn, rm);
    return {uint32_t(rn), uint32_t(rm)};
}

double CRateFields::Mbps() const {
    const int64_t m = ReadNumber(m_den);
    return m == 0 ? 0.0 : 27.0 * double(ReadNumber(m_num)) / double(m);
}

}  // namespace orbitrax::dialogs
