/*
 * Turns a count of written super-frames and the elapsed time into a percentage and a text for the
 * time left.
 */
#include "plexor/ui/CProgressModel.h"

#include <algorithm>
#include <cstdio>

#include "plexor/ui/PlexorUiTexts.h"

namespace plexor::ui {

namespace {
constexpr double kFirstEstimate = 5.0;  // seconds before a remaining time is shown
}

void CProgressModel::Update(uint32_t done, double elapsed) {
    if (m_total == 0) return;
    done = std::min(done, m_total);
    const uint32_t step = m_total * 2 / 100;
    // With a total of 199 the step is 3, so 100 done gives 66, and 199 done gives 132, which is
    // capped to 100 below.
    const uint64_t percent = step > 0 ? uint64_t(done / step) * 2 : uint64_t(done) * 100 / m_total;
    m_percent = int(std::min<uint64_t>(percent, 100));
    if (elapsed >= kFirstEstimate && done > 0) {
        m_remaining = RemainingText(uint64_t(double(m_total - done) * elapsed / done));
    }
}

// Counts are rounded up past the started unit: 125 s gives 3 minutes, 3600 s gives 2 hours, and 0
// s still reads as one second.
std::string CProgressModel::RemainingText(uint64_t s) {
    char buf[64];
    if (s >= 3600) {
        std::snprintf(buf, sizeof buf, kHoursRemaining, int(s / 3600 + 1));
        return buf;
    }
    const uint64_t m = s / 60;
    if (m == 59) return kOneHourRemaining;
    if (m >= 1) {
        std::snprintf(buf, sizeof buf, kMinutesRemaining, int(m + 1));
        return buf;
    }
    const uint64_t r = s % 60;
    if (r == 59) return kOneMinuteRemaining;
    if (r == 0) return kOneSecondRemaining;
    std::snprintf(buf, sizeof buf, kSecondsRemaining, int(r + 1));
    return buf;
}

}  // namespace plexor::ui
