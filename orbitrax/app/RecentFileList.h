#pragma once
// The list of recently opened files: four entries, the newest first, each path once. It is kept in the
// registry's "Recent File List" section as "File1" to "File4".

#include <string>
#include <vector>

namespace platform {
class Registry;
}

class RecentFileList {
public:
    static constexpr size_t kSize = 4;

    // The file goes to the top; an entry for the same path leaves its old place; the oldest falls off.
    void Add(const std::string& path);
    void Remove(const std::string& path);
    const std::vector<std::string>& Entries() const { return m_entries; }

    void Read(const platform::Registry& registry);
    int Write(platform::Registry& registry) const;

private:
    std::vector<std::string> m_entries;
};
