/*
 * Translates between Windows-style paths and host folders. A drive letter resolves to its override
 * if one is set, else to a lower-case folder under the root. ToHost splits the path and appends
 * its parts to that folder; ToWindows searches the letters for the folder that holds a host path.
 * One mutex guards the root and the overrides.
 */
#include "platform/DriveMap.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// A variable that is set but empty counts as unset; without a usable HOME the folder lies under
// /tmp.
std::string DefaultRoot() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return std::string(data) + "/orbitrax/drives";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/orbitrax/drives";
}

// A lone "/" is kept, since stripping it would leave an empty path.
std::string StripTrailingSlashes(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The components of a rooted path; "." dropped, ".." never above the root.
std::vector<std::string_view> RootedParts(std::string_view rest) {
    // The parts are views into the caller's text, which must outlive them. Both slash kinds
    // separate, so "a\..\..\b" gives just "b".
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i <= rest.size()) {
        size_t j = rest.find_first_of("\\/", i);
        if (j == std::string_view::npos) j = rest.size();
        std::string_view part = rest.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    return parts;
}

}  // namespace

DriveMap::DriveMap() : m_root(DefaultRoot()) {}

void DriveMap::SetRoot(const std::string& root) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_root = root.empty() ? DefaultRoot() : StripTrailingSlashes(root);
}

std::string DriveMap::Root() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_root;
}

int DriveMap::SetDrive(char letter, const std::string& folder) {
    if (!std::isalpha(static_cast<unsigned char>(letter))) return -EINVAL;
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    std::lock_guard<std::mutex> guard(m_mutex);
    // Removing the override sends the letter back to its folder under the root.
    if (folder.empty()) {
        m_drives.erase(up);
    } else {
        m_drives[up] = StripTrailingSlashes(folder);
    }
    return 0;
}

// Takes the mutex itself, and std::mutex is not recursive, so a caller must not already hold it.
std::string DriveMap::DriveFolder(char letter) const {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_drives.find(up);
    if (it != m_drives.end()) return it->second;
    return m_root + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(up)));
}

bool DriveMap::IsDrivePath(std::string_view path) {
    // No slash is needed after the colon: "C:a" counts as a drive path, and ToHost reads it from
    // the drive's folder like "C:\a".
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::string DriveMap::ToHost(std::string_view path) const {
    if (path.empty()) return {};
    if (path[0] == '/') return std::string(path);
    char letter = 0;
    std::string_view rest;
    if (IsDrivePath(path)) {
        letter = path[0];
        rest = path.substr(2);
    } else if (path[0] == '\\') {
        letter = 'C';  // a path rooted on the current drive; the instrument ran from C:
        rest = path;
    } else {
        std::string relative(path);
        for (char& c : relative) {
            if (c == '\\') c = '/';
        }
        return relative;
    }
    std::string host = DriveFolder(letter);
    for (std::string_view part : RootedParts(rest)) {
        host += '/';
        host += part;
    }
    return host;
}

std::string DriveMap::ToWindows(std::string_view hostPath) const {
    std::string path(hostPath);
    std::string bestFolder;
    char bestLetter = 0;
    for (char up = 'A'; up <= 'Z'; ++up) {
        std::string folder = DriveFolder(up);
        // The character after the folder must be a slash, otherwise "/data2/x" would seem to lie
        // inside "/data".
        const bool inside = path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                                               path[folder.size()] == '/');
        // The deepest folder wins: with D on /data and E on /data/video, /data/video/a.trp becomes
        // "E:\a.trp". For equal folders the earlier letter stays.
        if (inside && folder.size() > bestFolder.size()) {
            bestFolder = folder;
            bestLetter = up;
        }
    }
    if (!bestLetter) return path;
    std::string windows = std::string(1, bestLetter) + ":\\";
    bool first = true;
    for (std::string_view part : RootedParts(std::string_view(path).substr(bestFolder.size()))) {
        if (!first) windows += '\\';
        windows += part;
        first = false;
    }
    return windows;
}

DriveMap& Drives() {
    // Built on the first call, which is when the environment is read for the default root; C++
    // makes this initialisation thread-safe.
    static DriveMap map;
    return map;
}

}  // namespace platform
