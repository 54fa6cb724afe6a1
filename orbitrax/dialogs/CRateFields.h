#pragma once
// The rate fields that the Clock and Default Clock dialogs share: numerator / denominator x 27.0 = rate
// (Mbit/s, "%.6f"). The fields keep what was typed; leaving a field turns the typed value into the others,
// and a refusal leaves every field as it stands.

#include <cstdint>
#include <string>

#include "orbitrax/engine/RateRatio.h"

namespace orbitrax::dialogs {

class CRateFields {
public:
    explicit CRateFields(RateRatio ratio = {}) { Show(ratio); }

    // Typing (the field's text changes; nothing else moves until the field is left).
    void TypeNumerator(std::string text) { m_num = std::move(text); }
    void TypeDenominator(std::string text) { m_den = std::move(text); }
    void TypeRate(std::string text) {
        m_rate = std::move(text);
        m_rateChanged = true;
    }

    // Leaving the rate field after a change: the typed rate becomes a ratio; nullptr, or the error text
    // (kCannotCalculateRateText) with the fields kept.
    const char* LeaveRate();
    // Leaving the numerator or the denominator: with both filled and a denominator other than 0 the ratio
    // is reduced and shown with its rate; a denominator of 0 gives kDivideByZero and keeps the text.
    const char* LeaveRatio();
    // The rate was typed into since the fields last showed a ratio.
    bool RateChanged() const { return m_rateChanged; }
    // OK commits a pending rate edit first.
    const char* Commit() { return m_rateChanged ? LeaveRate() : nullptr; }

    // The ratio and the rate as read from the fields now; nullptr or kDataRateOutOfRange.
    const char* CheckRange() const;
    // Only meaningful after CheckRange passed: the reduced ratio.
    RateRatio Ratio() const;
    double Mbps() const;

    // Shows a ratio in all three fields.
    void Show(RateRatio ratio);

    const std::string& NumeratorText() const { return m_num; }
    const std::string& DenominatorText() const { return m_den; }
    const std::string& RateText() const { return m_rate; }

    static std::string RateTextOf(RateRatio ratio);

private:
    std::string m_num;
    std::string m_den;
    std::string m_rate;
    bool m_rateChanged = false;
};

}  // namespace orbitrax::dialogs
