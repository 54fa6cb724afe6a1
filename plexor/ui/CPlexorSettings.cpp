/*
 * Carries the settings between memory and the registry, using section and key names that Load and
 * Save must share. The recent list runs from newest to oldest, and its order is kept by the entry
 * numbers.
 */
#include "plexor/ui/CPlexorSettings.h"

#include <algorithm>

#include "platform/Registry.h"

namespace plexor::ui {

namespace {

constexpr const char* kCompany = "Brenvale";
constexpr const char* kProgram = "Plexor";
constexpr const char* kSettings = "Settings";
constexpr const char* kRecentSection = "Recent File List";

std::string RecentEntry(int i) { return "File" + std::to_string(i + 1); }

}  // namespace

void CPlexorSettings::Load() {
    platform::Registry reg(kCompany, kProgram, m_folder);
    m_showWelcome = reg.GetProfileInt(kSettings, "ShowWelcome", 1) != 0;
    const int id = reg.GetProfileInt(kSettings, "DefaultTsId", 0xFFFE);
    // A stored number outside 16 bits falls back to the default instead of being cut, which would
    // turn 0x10000 into 0.
    m_defaultTsId = static_cast<uint16_t>(id >= 0 && id <= 0xFFFF ? id : 0xFFFE);
    m_recent.clear();
    for (int i = 0; i < kRecentFiles; ++i) {
        const std::string path = reg.GetProfileString(kRecentSection, RecentEntry(i));
        if (!path.empty()) m_recent.push_back(path);
    }
}

int CPlexorSettings::Save() const {
    platform::Registry reg(kCompany, kProgram, m_folder);
    if (int rc = reg.WriteProfileInt(kSettings, "ShowWelcome", m_showWelcome ? 1 : 0); rc != 0) return rc;
    if (int rc = reg.WriteProfileInt(kSettings, "DefaultTsId", m_defaultTsId); rc != 0) return rc;
    // Every slot is written, unused ones as empty strings, so that a list that has shrunk leaves
    // no old entries behind; Load skips the empty ones.
    for (int i = 0; i < kRecentFiles; ++i) {
        const std::string path = i < int(m_recent.size()) ? m_recent[size_t(i)] : std::string();
        if (int rc = reg.WriteProfileString(kRecentSection, RecentEntry(i), path); rc != 0) return rc;
    }
    return 0;
}

void CPlexorSettings::AddRecent(const std::string& path) {
    // Removing first moves a known path to the front instead of repeating it: adding B to A, B, C
    // gives B, A, C.
    RemoveRecent(path);
    m_recent.insert(m_recent.begin(), path);
    if (m_recent.size() > size_t(kRecentFiles)) m_recent.resize(kRecentFiles);
}

void CPlexorSettings::RemoveRecent(const std::string& path) {
    m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), path), m_recent.end());
}

}  // namespace plexor::ui
