#include "dashlet/CDashletCommandLine.h"

#include "dashlet/DashletMessages.h"
#include "platform/Registry.h"

namespace dashlet {

namespace {

struct ValuedOption {
    const char* name;
    std::string CDashletCommandLine::*field;
};
constexpr ValuedOption kValued[] = {
    {"--port", &CDashletCommandLine::port},
    {"--config", &CDashletCommandLine::configFolder},
    {"--runtime", &CDashletCommandLine::runtimeFolder},
};

}  // namespace

std::string DashletHelp() {
    return R"(Usage: dashlet [options]

The front-panel link of the instrument: owns the panel's serial port (38400 baud, 8N1), turns the
panel's keys into keystrokes for the window that has the focus, and switches the panel's lamps when
orbitrax asks for it. With a screen it shows a tray icon (Exit, About); without one it runs until
SIGINT or SIGTERM.

  --port DEVICE     the panel's serial port (default /dev/ttyS0, the instrument's COM1); stored for the
                    next start in DIR/Brenvale/Dashlet.ini
  --config DIR      configuration folder (default $XDG_CONFIG_HOME, else ~/.config)
  --runtime DIR     runtime folder for the single-instance lock and the link with orbitrax
                    (default $XDG_RUNTIME_DIR, else /tmp/orbitrax-UID); give orbitrax the same one
  --trace           trace the panel reset's progress on standard output
  --tray            the tray icon (needs a display or QT_QPA_PLATFORM)
  --headless        no tray icon, even when a display is there
  --help            this text
)";
}

int ParseDashletCommandLine(const std::vector<std::string>& args, CDashletCommandLine& line,
                            std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            line.help = true;
            continue;
        }
        if (a == "--trace") {
            line.trace = true;
            continue;
        }
        if (a == "--tray" || a == "--headless") {
            line.face = a == "--tray" ? FaceChoice::Tray : FaceChoice::Headless;
            continue;
        }
        // Options with a value: "--name VALUE" or "--name=VALUE".
        std::string name = a, value;
        const size_t eq = a.find('=');
        const bool inline_value = a.rfind("--", 0) == 0 && eq != std::string::npos;
        if (inline_value) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
        }
        std::string* target = nullptr;
        for (const ValuedOption& o : kValued) {
            if (name == o.name) target = &(line.*o.field);
        }
        if (!target) {
            error = "unknown option: " + a;
            return -1;
        }
        if (!inline_value) {
            if (i + 1 >= args.size()) {
                error = "missing value for " + name;
                return -1;
            }
            value = args[++i];
        }
        if (value.empty()) {
            error = "empty value for " + name;
            return -1;
        }
        *target = value;
    }
    return 0;
}

bool WantsTray(const CDashletCommandLine& line, const char* qpaPlatform, const char* display,
               const char* waylandDisplay) {
    if (line.face != FaceChoice::Auto) return line.face == FaceChoice::Tray;
    auto set = [](const char* v) { return v && *v; };
    return set(qpaPlatform) || set(display) || set(waylandDisplay);
}

std::string ResolvePort(const CDashletCommandLine& line, platform::Registry& registry) {
    if (!line.port.empty()) {
        registry.WriteProfileString(kSettingsSection, kPortValue, line.port);
        return line.port;
    }
    const std::string stored = registry.GetProfileString(kSettingsSection, kPortValue);
    return stored.empty() ? kDefaultPort : stored;
}

}  // namespace dashlet
