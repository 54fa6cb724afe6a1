/*
 * Keeps ranges sorted, disjoint and not touching; add() restores that order on each insertion, and
 * the other methods simply walk the first m_n entries.
 */
#include "orbitrax/KestrelSrc/intset.h"

#include <algorithm>
#include <cstdio>

namespace kestrel {

// The bounds may come in either order. Adding 4:6 to 1:3,7:9 touches both ranges, so i is 0, j is
// 2 and the single range 1:9 remains.
int IntSet::add(int lo, int hi)
{
    if (lo > hi)
        std::swap(lo, hi);
    // Ranges [i, j) overlap or touch the new one (long arithmetic: no overflow at INT_MIN/INT_MAX).
    size_t i = 0;
    while (i < m_n && static_cast<long long>(m_r[i].hi) + 1 < lo)
        ++i;
    size_t j = i;
    while (j < m_n && m_r[j].lo <= static_cast<long long>(hi) + 1)
        ++j;
    if (i == j) {
        if (m_n == kMaxRanges)
            return -1;
        // Copies from the back because the source and destination overlap.
        std::copy_backward(m_r.begin() + i, m_r.begin() + m_n, m_r.begin() + m_n + 1);
        m_r[i] = {lo, hi};
        ++m_n;
        return 0;
    }
    Range merged{std::min(lo, m_r[i].lo), std::max(hi, m_r[j - 1].hi)};
    m_r[i] = merged;
    std::copy(m_r.begin() + j, m_r.begin() + m_n, m_r.begin() + i + 1);
    m_n -= (j - i - 1);
    return 0;
}

bool IntSet::contains(int v) const
{
    for (size_t i = 0; i < m_n; ++i)
        if (v >= m_r[i].lo && v <= m_r[i].hi)
            return true;
    return false;
}

std::string IntSet::toString() const
{
    std::string s;
    // Two 11-character integers, a colon and the terminator need 24 bytes.
    char buf[32];
    for (size_t i = 0; i < m_n; ++i) {
        if (i)
            s.push_back(',');
        if (m_r[i].lo == m_r[i].hi)
            std::snprintf(buf, sizeof buf, "%d", m_r[i].lo);
        else
            std::snprintf(buf, sizeof buf, "%d:%d", m_r[i].lo, m_r[i].hi);
        s += buf;
    }
    return s;
}

} // namespace kestrel
