#pragma once
// Drive letters on a Linux host. Stored files and remote clients keep Windows-style names such as
// "E:\streams\a.trp"; each letter maps to a host folder (by default <root>/<letter in lower case>).
// Native absolute paths pass through unchanged. ".." never climbs above a drive's folder, so a remote
// client cannot reach outside the drives it was given.

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class DriveMap {
public:
    DriveMap();  // root: $XDG_DATA_HOME/orbitrax/drives, else $HOME/.local/share/orbitrax/drives

    void SetRoot(const std::string& root);
    std::string Root() const;
    // letter A-Z (either case); an empty folder removes the override.
    int SetDrive(char letter, const std::string& folder);
    std::string DriveFolder(char letter) const;

    // "X:\a\b" or "X:/a/b" -> host path; "\a\b" (no drive) -> drive C; "/abs" -> as it is; a relative
    // path keeps relative, with '\' turned into '/'.
    std::string ToHost(std::string_view path) const;
    // A host path inside a drive's folder -> "X:\a\b"; any other path comes back unchanged.
    std::string ToWindows(std::string_view hostPath) const;

    static bool IsDrivePath(std::string_view path);

private:
    mutable std::mutex m_mutex;
    std::string m_root;
    std::map<char, std::string> m_drives;  // upper-case letter -> folder
};

// The process-wide map used by the instrument.
DriveMap& Drives();

}  // namespace platform
