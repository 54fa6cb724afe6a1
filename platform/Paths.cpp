/*
 * Works out the configuration and runtime folders, taking a folder set by the process first, then
 * the environment, then a fallback, and creates folder chains on request. The mutex guards only
 * the two set values; the environment is read afresh on each call that finds none.
 */
#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
std::string g_config;
std::string g_runtime;

std::string FromEnv(const char* name) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset.
    return (v && *v) ? std::string(v) : std::string();
}
}  // namespace

std::string ConfigFolder() {
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        if (!g_config.empty()) return g_config;
    }
    std::string xdg = FromEnv("XDG_CONFIG_HOME");
    if (!xdg.empty()) return xdg;
    std::string home = FromEnv("HOME");
    return (home.empty() ? std::string("/tmp") : home) + "/.config";
}

void SetConfigFolder(const std::string& folder) {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_config = folder;
}

std::string RuntimeFolder() {
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        if (!g_runtime.empty()) return g_runtime;
    }
    std::string xdg = FromEnv("XDG_RUNTIME_DIR");
    if (!xdg.empty()) return xdg;
    return "/tmp/orbitrax-" + std::to_string(getuid());
}

void SetRuntimeFolder(const std::string& folder) {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_runtime = folder;
}

int MakeFolders(const std::string& folder) {
    if (folder.empty()) return -EINVAL;
    std::string path;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips a leading slash: "/a/b" makes "/a", then the whole "/a/b"
        // when no slash is left.
        pos = folder.find('/', pos + 1);
        path = folder.substr(0, pos);
        if (path.empty()) continue;
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return -errno;
    }
    // mkdir also gives EEXIST for a plain file, so the end result is checked here.
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) return -errno;
    return S_ISDIR(st.st_mode) ? 0 : -ENOTDIR;
}

}  // namespace platform
