#pragma once
// Plexor's settings in the user's profile under the company key "Brenvale": "Settings" holds
// "ShowWelcome" and "DefaultTsId", "Recent File List" the last four files opened or saved ("File1"
// first). Read at start, written back at exit.

#include <cstdint>
#include <string>
#include <vector>

namespace plexor::ui {

inline constexpr int kRecentFiles = 4;

class CPlexorSettings {
public:
    // folder empty: the user's configuration folder.
    explicit CPlexorSettings(std::string folder = {}) : m_folder(std::move(folder)) {}

    void Load();
    // 0, or -errno of the profile.
    int Save() const;

    bool m_showWelcome = true;
    uint16_t m_defaultTsId = 0xFFFE;

    const std::vector<std::string>& Recent() const { return m_recent; }
    // Moves `path` to the top of the list.
    void AddRecent(const std::string& path);
    void RemoveRecent(const std::string& path);

private:
    std::string m_folder;
    std::vector<std::string> m_recent;
};

}  // namespace plexor::ui
