#include "orbitrax/app/InstrumentEngine.h"

#include <cmath>
#include <numeric>

// Until the clock arithmetic is wired in: the rate to the nearest bit/s over 27 000 000, reduced.
int NullInstrumentEngine::RateToRatio(double mbps, uint32_t& num, uint32_t& den) {
    if (!std::isfinite(mbps) || mbps <= 0.0 || mbps * 1e6 > 4294967295.0) return -1;
    const auto n = static_cast<uint32_t>(std::llround(mbps * 1e6));
    if (n == 0) return -1;
    const uint32_t g = std::gcd(n, 27'000'000u);
    num = n / g;
    den = 27'000'000u / g;
    return 0;
}
