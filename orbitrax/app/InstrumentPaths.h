#pragma once
// Windows-style file names as the instrument keeps them ("E:\streams\a.trp"): folders, remote names
// and drives. Native absolute paths ("/srv/a.trp") are accepted beside them.

#include <cstdint>
#include <string>
#include <string_view>

// Everything before the last backslash (or slash); failing that, up to and including the last ":"
// ("E:a.trp" -> "E:"); empty when the name has no folder.
std::string FolderOf(std::string_view path);

// A remote client's name: used as it stands when it names a drive (":" at position 1 or later) or is a
// native absolute path; otherwise joined to the folder with one backslash (a leading one is dropped).
std::string ResolveRemoteName(std::string_view name, std::string_view folder);

// The drive of a folder: up to and including its ":" and the character after it ("E:\data" -> "E:\").
// False when the folder names no drive.
bool DriveOfFolder(std::string_view folder, std::string& drive);

// Free bytes on the drive of a folder (through the drive map; a native folder is its own drive): 0, or -1
// when the folder names no drive or the drive cannot be asked.
int FreeSpaceOfFolder(std::string_view folder, uint64_t& freeBytes);
