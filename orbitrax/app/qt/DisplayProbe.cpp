#include "orbitrax/app/qt/DisplayProbe.h"

// No Qt here: Xlib's macros (Status, Bool, None) would break its headers.
#include <X11/Xlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool XServerAnswers(std::string& why) {
    const std::string display = Env("DISPLAY");
    if (display.empty()) {
        why = "DISPLAY is not set";
        return false;
    }
    Display* d = XOpenDisplay(display.c_str());
    if (!d) {
        why = "cannot open display " + display;
        return false;
    }
    XCloseDisplay(d);
    return true;
}

bool WaylandAnswers(std::string& why) {
    std::string name = Env("WAYLAND_DISPLAY");
    if (name.empty()) name = "wayland-0";
    const std::string path = name[0] == '/' ? name : Env("XDG_RUNTIME_DIR") + "/" + name;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0 && path.size() < sizeof addr.sun_path;
    if (ok) {
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    if (fd >= 0) ::close(fd);
    if (!ok) why = "cannot connect to the Wayland display " + path;
    return ok;
}

}  // namespace

bool CanOpenWindow(std::string& why) {
    // The first platform of QT_QPA_PLATFORM ("xcb", "wayland;xcb", "offscreen:fontengine=..."); Qt takes xcb
    // on this desktop when none is named. Platforms without a display server are the toolkit's to judge.
    std::string platform = Env("QT_QPA_PLATFORM");
    platform = platform.substr(0, platform.find_first_of(";:"));
    if (platform.empty() || platform == "xcb") return XServerAnswers(why);
    if (platform.rfind("wayland", 0) == 0) return WaylandAnswers(why);
    return true;
}
