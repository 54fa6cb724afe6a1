/*
 * Keeps the recent paths in a vector, newest first, and copies them to and from numbered registry
 * entries.
 */
#include "orbitrax/app/RecentFileList.h"

#include <algorithm>

#include "platform/Registry.h"

namespace {
constexpr char kSection[] = "Recent File List";
std::string Entry(size_t i) { return "File" + std::to_string(i + 1); }
}  // namespace

void RecentFileList::Add(const std::string& path) {
    if (path.empty()) return;
    // Removing first keeps paths unique: with A, B, C, D, adding C gives C, A, B, D and drops
    // nothing.
    Remove(path);
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > kSize) m_entries.resize(kSize);
}

void RecentFileList::Remove(const std::string& path) { std::erase(m_entries, path); }

void RecentFileList::Read(const platform::Registry& registry) {
    m_entries.clear();
    for (size_t i = 0; i < kSize; ++i) {
        const std::string path = registry.GetProfileString(kSection, Entry(i), "");
        // Blank entries are skipped, so a gap in the registry closes up.
        if (!path.empty() && std::find(m_entries.begin(), m_entries.end(), path) == m_entries.end())
            m_entries.push_back(path);
    }
}

int RecentFileList::Write(platform::Registry& registry) const {
    int rc = 0;
    for (size_t i = 0; i < kSize; ++i) {
        // Unused slots are written empty, which overwrites entries left from a longer list.
        const int r = registry.WriteProfileString(kSection, Entry(i), i < m_entries.size() ? m_entries[i] : "");
        // A failure does not stop the loop; the last error is returned.
        if (r != 0) rc = r;
    }
    return rc;
}
