#pragma once
// A set of integers as up to 32 closed ranges; the filter of codes that enter the error queue.
#include <array>
#include <string>

namespace kestrel {

class IntSet {
public:
    static constexpr size_t kMaxRanges = 32;

    // Adds [lo, hi], merging ranges that overlap or touch. Returns 0, or -1 when 32 ranges are
    // already held and the new one joins none of them (the set is then unchanged).
    int add(int lo, int hi);
    bool contains(int v) const;
    void clear() { m_n = 0; }
    size_t ranges() const { return m_n; }
    // "%d" or "%d:%d" items joined by ','.
    std::string toString() const;

private:
    struct Range {
        int lo, hi;
    };
    std::array<Range, kMaxRanges> m_r{};
    size_t m_n = 0; // sorted, disjoint, not touching
};

} // namespace kestrel
