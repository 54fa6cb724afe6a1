#pragma once
// How numbers in the tree view's labels are written (the stored m_numeric).

#include <cstdint>

namespace orbitrax::analysis {

enum class NumericFormat : int32_t { Decimal = 0, Hex = 1, Octal = 2 };

}  // namespace orbitrax::analysis
