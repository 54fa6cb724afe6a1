#pragma once
// Where the process keeps its per-user files: the configuration folder (registry INI files) and the
// runtime folder (instance locks, local links). Both default to the XDG folders and can be set, so tests
// and several instruments on one host keep apart.

#include <string>

namespace platform {

// $XDG_CONFIG_HOME, else $HOME/.config, unless set.
std::string ConfigFolder();
void SetConfigFolder(const std::string& folder);  // empty: back to the default

// $XDG_RUNTIME_DIR, else /tmp/orbitrax-<uid>, unless set.
std::string RuntimeFolder();
void SetRuntimeFolder(const std::string& folder);  // empty: back to the default

// Creates the folder and its parents (mode 0700 for the new ones). 0 or -errno.
int MakeFolders(const std::string& folder);

}  // namespace platform
