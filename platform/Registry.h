#pragma once
// The per-user profile under a company key: one INI file per program,
// <config folder>/<company>/<program>.ini, with the sections and value names the programs use. Every call
// reads the file afresh and every write replaces it whole (write to a temporary, then rename), so two
// processes never leave a half-written file behind.

#include <optional>
#include <string>

namespace platform {

class Registry {
public:
    // folder empty: ConfigFolder().
    Registry(std::string company, std::string program, std::string folder = {});

    const std::string& FilePath() const { return m_path; }

    // Absent values, values that are not numbers and unreadable files give the default.
    int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const;
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue = {}) const;
    std::optional<std::string> Find(const std::string& section, const std::string& entry) const;

    // 0, or -EINVAL for names or values that cannot be stored on one INI line, or -errno from the file.
    int WriteProfileInt(const std::string& section, const std::string& entry, int value);
    int WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);

private:
    std::string m_path;
};

}  // namespace platform
