#pragma once
// dashlet's command line and the settings it stores: the panel's port is `--port DEVICE`, kept in the
// program's registry file (company "Brenvale", program "Dashlet", section "Settings", value "Port") so
// that the next start without the option uses it again.

#include <string>
#include <vector>

namespace platform {
class Registry;
}

namespace dashlet {

enum class FaceChoice { Auto, Tray, Headless };

struct CDashletCommandLine {
    bool help = false;
    FaceChoice face = FaceChoice::Auto;
    std::string port;           // empty: not given
    std::string configFolder;   // empty: the default
    std::string runtimeFolder;  // empty: the default
    bool trace = false;         // the panel routine's progress lines
};

// 0, or -1 with a message in `error`.
int ParseDashletCommandLine(const std::vector<std::string>& args, CDashletCommandLine& line,
                            std::string& error);
std::string DashletHelp();

// The tray face when asked for, or by default when there is a screen to show it on.
bool WantsTray(const CDashletCommandLine& line, const char* qpaPlatform, const char* display,
               const char* waylandDisplay);

// The port to open: --port (then stored), else the stored one, else /dev/ttyS0.
std::string ResolvePort(const CDashletCommandLine& line, platform::Registry& registry);

}  // namespace dashlet
