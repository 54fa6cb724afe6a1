/*
 * Keeps registry-like sections and entries in an INI file, one file per company and program. Reads
 * go through Find, which scans the file anew on each call, so nothing is cached and changes by
 * other processes are seen. Writes load the lines, change or insert a single one, and replace the
 * file as a whole through WriteAll. The integer calls are a layer over the text ones, and reading
 * and writing share the same line parsers.
 */
#include "platform/Registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/Paths.h"

namespace platform {

namespace {

// The file as lines, kept as they are so that comments and foreign entries survive a write.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Files with CRLF line ends are accepted; a later write turns them into plain LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const std::string& b) {
    // The registry's names are case-insensitive.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Blanks around and inside the brackets do not count: " [ Setup ] " gives "Setup".
bool IsSection(const std::string& line, std::string& name) {
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    name = Trim(t.substr(1, t.size() - 2));
    return true;
}

bool IsEntry(const std::string& line, std::string& key, std::string& value) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') return false;
    // The first '=' splits the line, so "k = a=b" gives the key "k" and the value " a=b".
    size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(line.substr(0, eq));
    value = line.substr(eq + 1);  // kept exactly: a value may end with blanks
    return true;
}

// A line break would spread the value over several lines, and a zero byte would end it early in
// WriteAll's "%s".
bool Storable(const std::string& s) { return s.find_first_of("\r\n", 0) == std::string::npos && s.find('\0') == std::string::npos; }

// An '=' would split the name in the wrong place and outer blanks would be trimmed on reading, so
// such names could not be found again.
bool StorableName(const std::string& s) {
    return !s.empty() && Storable(s) && s.find_first_of("[]=") == std::string::npos && Trim(s) == s;
}

int WriteAll(const std::string& path, const std::vector<std::string>& lines) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        int rc = MakeFolders(path.substr(0, slash));
        if (rc != 0) return rc;
    }
    // Written beside the target so that rename stays within one file system and swaps the file in
    // one step: readers see the old contents or the new. The process id keeps two processes from
    // sharing a temporary file.
    std::string tmp = path + ".tmp" + std::to_string(getpid());
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return -errno;
    for (const auto& l : lines) std::fprintf(f, "%s\n", l.c_str());
    bool ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    // Saved before fclose can change errno. An fclose error counts only if flush and fsync
    // succeeded, so the earlier failure is the one reported.
    int err = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        std::remove(tmp.c_str());
        return -err;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        std::remove(tmp.c_str());
        return -err;
    }
    return 0;
}

}  // namespace

Registry::Registry(std::string company, std::string program, std::string folder) {
    if (folder.empty()) folder = ConfigFolder();
    m_path = folder + "/" + company + "/" + program + ".ini";
}

std::optional<std::string> Registry::Find(const std::string& section, const std::string& entry) const {
    std::string current, key, value;
    bool inSection = false;
    // The first match wins. A section that occurs twice is searched in both places, and entries
    // above the first section header are never matched.
    for (const auto& line : ReadLines(m_path)) {
        if (IsSection(line, current)) {
            inSection = SameName(current, section);
        } else if (inSection && IsEntry(line, key, value) && SameName(key, entry)) {
            return value;
        }
    }
    return std::nullopt;
}

int Registry::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const {
    auto v = Find(section, entry);
    if (!v) return defaultValue;
    std::string t = Trim(*v);
    if (t.empty()) return defaultValue;
    errno = 0;
    char* end = nullptr;
    // "0x1F" reads as 31, while "010" reads as decimal 10, not octal. A bare "0x" stops at the x
    // and gives the default.
    const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
    long long n = std::strtoll(t.c_str(), &end, hex ? 16 : 10);
    // Text after the number, as in "12abc", or a value too large for long long gives the default
    // rather than a partial result.
    if (end == t.c_str() || *end != '\0' || errno == ERANGE) return defaultValue;
    // A DWORD read back into an int: 0xFFFFFFFF is -1.
    if (n < INT32_MIN || n > static_cast<long long>(UINT32_MAX)) return defaultValue;
    // Going through uint32_t keeps the low 32 bits: 4294967295 becomes -1, and -5 stays -5.
    return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(n)));
}

std::string Registry::GetProfileString(const std::string& section, const std::string& entry,
                                       const std::string& defaultValue) const {
    auto v = Find(section, entry);
    return v ? *v : defaultValue;
}

int Registry::WriteProfileInt(const std::string& section, const std::string& entry, int value) {
    return WriteProfileString(section, entry, std::to_string(value));
}

int Registry::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) {
    // Refused before the file is read or written.
    if (!StorableName(section) || !StorableName(entry) || !Storable(value)) return -EINVAL;
    std::vector<std::string> lines = ReadLines(m_path);
    std::string current, key, old;
    bool inSection = false;
    ptrdiff_t sectionEnd = -1;  // where a new entry of the section goes
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsSection(lines[i], current)) {
            inSection = SameName(current, section);
            if (inSection) sectionEnd = static_cast<ptrdiff_t>(i) + 1;
        } else if (inSection) {
            if (IsEntry(lines[i], key, old) && SameName(key, entry)) {
                // The key keeps the spelling found in the file, but blanks around it are dropped.
                lines[i] = key + "=" + value;
                return WriteAll(m_path, lines);
            }
            // Trailing blank lines do not move the insertion point. For "[A]", "x=1", "", "[B]" a
            // new entry of A goes in at index 2, right after "x=1", and the blank line still
            // separates the sections.
            if (!Trim(lines[i]).empty()) sectionEnd = static_cast<ptrdiff_t>(i) + 1;
        }
    }
    if (sectionEnd < 0) {
        // A new section is set off by one blank line, unless the file is empty or already ends
        // with one.
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + section + "]");
        lines.push_back(entry + "=" + value);
    } else {
        lines.insert(lines.begin() + sectionEnd, entry + "=" + value);
    }
    return WriteAll(m_path, lines);
}

}  // namespace platform
