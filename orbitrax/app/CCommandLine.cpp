/*
 * Turns the argument list into a filled CCommandLine, and supplies the help and version texts and
 * the choice between window and headless. Arguments are read left to right: plain flags first,
 * then options with a value, which are split, checked against a list of known names and stored by
 * an if chain. Nothing is opened or started here; a bad argument ends the parse with -1 and a
 * message. Analysis mode bypasses all of this and keeps the arguments for its own parser.
 */
#include "orbitrax/app/CCommandLine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

struct BoardName {
    const char* name;
    orbitrax::OptionBoard board;
};
// Names are compared exactly, in lower case. The help text and the option-board branch rely on the
// same set, so a new board has to be added to the help as well.
constexpr BoardName kBoards[] = {
    {"none", orbitrax::OptionBoard::None},
    {"asi", orbitrax::OptionBoard::Asi},
    {"univ", orbitrax::OptionBoard::UnivIf},
    {"bnc", orbitrax::OptionBoard::BncIf},
    {"dhei", orbitrax::OptionBoard::Dhei},
    {"1394", orbitrax::OptionBoard::Ieee1394},
    {"isdbt", orbitrax::OptionBoard::IsdbtModulator},
    {"smpte310m", orbitrax::OptionBoard::Smpte310m},
};

struct FaultName {
    const char* name;
    hwsim::DriverFault fault;
};
// Unlike the boards, faults have no numeric form, so a fault missing from this table cannot be
// chosen on the command line.
constexpr FaultName kFaults[] = {
    {"none", hwsim::DriverFault::None},
    {"device-missing", hwsim::DriverFault::DeviceMissing},
    {"old-version", hwsim::DriverFault::OldVersion},
    {"scan-fails", hwsim::DriverFault::ScanFails},
    {"card-info-fails", hwsim::DriverFault::CardInfoFails},
    {"missing-resources", hwsim::DriverFault::MissingResources},
    {"lock-fails", hwsim::DriverFault::LockFails},
    {"interrupt-refused", hwsim::DriverFault::InterruptRefused},
    {"dma-lock-fails", hwsim::DriverFault::DmaLockFails},
};

// Accepts a whole decimal number within low to high, both included. "12x" fails because parsing
// stops at the x, and a number too large for long long fails through errno. The output may be
// overwritten even when the answer is false, so callers use it only after true.
bool ParseInt(const std::string& text, long long low, long long high, long long& value) {
    // Without this test an empty text would pass as 0, since strtoll then reports no error here
    // and leaves end at the terminating null.
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

}  // namespace

std::string CommandLineHelp() {
    // The text is a raw string, so line breaks and quotes appear as typed. It ends at the first
    // closing parenthesis directly followed by a double quote, a pair that the help itself must
    // therefore not contain.
    return R"(Usage: orbitrax [options]
       orbitrax --analyze FILE|- [--standard MPEG2|DVB|ARIB|ATSC] [--numeric dec|hex|oct] [--json] [--full]
       orbitrax --version

The transport-stream test instrument. Without a display (or with --headless) it runs without a window:
message boxes become log lines, questions take their default answers, and it runs until SIGINT or
SIGTERM, then saves its state and ends in order.

Face:
  --headless               no window, even when a display is there
  --window                 the Qt window; without a display that can be opened the program ends (exit 2).
                           Without either, the window is shown when a display can be opened.
  --help                   this text
  --version                the program's version

Files and folders:
  --config DIR             configuration folder; the registry is DIR/Velmora/Orbitrax.ini
                           (default $XDG_CONFIG_HOME, else ~/.config)
  --runtime DIR            runtime folder for the single-instance lock and the front-panel link
                           (default $XDG_RUNTIME_DIR, else /tmp/orbitrax-UID)
  --start-folder DIR       where ZarCurrent.set is restored from and saved to (default: the current folder)
  --drive-root DIR         drive letters map to DIR/c, DIR/d, ... (default ~/.local/share/orbitrax/drives)
  --drive X=DIR            drive X: maps to DIR (repeatable)
  --open FILE              open FILE as the data file after the last state is restored
  --auto-play on|off       set "Auto Play" after the last state is restored
  --front-panel on|off     look for the front-panel program at start-up (default on; off: no panel
                           on this PC, no ten-second search)

Remote control (SCPI over TCP, port 49152 unless the registry's SocketPort says otherwise):
  --scpi "MESSAGE"         run a program message through the remote commands at start-up, after the last
                           state and --open, before auto play (repeatable, in order); each response and
                           each error is printed. Any setting is one option away, e.g.
                           --open clip.ts --scpi ":PLAY:CLOC:RATE 4.0" --auto-play on, or a recorder's
                           target and mode: --scpi ":REC:TARG:SIZE 100;TRIG:POS 50" --scpi ":SYST:MODE REC"
  --remote-bind ADDR       listen on this IPv4 address only, e.g. 127.0.0.1 (default: every address)

Simulated hardware:
  --option-board B         option board fitted: none, asi, univ, bnc, dhei, 1394, isdbt, smpte310m or 0-7
  --main-boards N          main I/O boards on the bus, 0-2 (default 1)
  --driver-fault F         driver fault: none, device-missing, old-version, scan-fails, card-info-fails,
                           missing-resources, lock-fails, interrupt-refused, dma-lock-fails
  --play-port SPEC         play output (default null): null, file:PATH, pipe:NAME,
                           udp://HOST:PORT[?ttl=N&iface=NAME&loop=0|1]  unicast or multicast UDP
                           rtp://HOST:PORT[?...]   the same in RTP (payload type 33, 90 kHz timestamps)
                           srt://HOST:PORT[?mode=caller|listener&latency=MS]  SRT (default caller)
  --record-port SPEC       record input (default null): the same forms; a multicast HOST is joined,
                           ?iface=NAME and ?source=ADDRESS (source-specific) choose how
  --modulator-config DIR   the ISDB-T modulator's FPGA files U600.bit and U700.bit (kept in the registry
                           for the next start; default the registry's folder, else ./kvr_config)

Analysis (no hardware is opened; "-" reads standard input):
  --standard S             the SI family the tables are read with (default ARIB)
  --numeric dec|hex|oct    numbers in the tree (default hex)
  --json                   JSON of schema 1 (the README describes every key)
  --full                   also check every packet of the file: continuity, transport errors,
                           scrambling, per-PID bitrate, PCR accuracy and interval

System:
  --uptime-offset SECONDS  add SECONDS (may be negative) to the time since system start
  --shutdown-command CMD   run for "Shutdown" (default: systemctl poweroff)
  --reboot-command CMD     run for "Reboot" (default: systemctl reboot)
  --test-input FIFO        headless, for tests without a remote client: lines "key ID" (a menu command),
                           "size MB", "trigger PERCENT", "update 0|1", "loop 0|1", "rate MBPS" read from FIFO
)";
}

std::string VersionText() {
    // ORBITRAX_VERSION has to expand to something that can be appended to a std::string, such as a
    // string literal.
    return std::string("orbitrax ") + ORBITRAX_VERSION + "\n";
}

// Returns 0, or -1 with the reason in error; after -1 the options before the bad one are already
// stored in line. The arguments must come without the program's name, which would be rejected as
// an unknown option. When an option is repeated the last value wins, except that --scpi collects
// its messages and --drive keeps one folder per letter.
int ParseCommandLine(const std::vector<std::string>& args, CCommandLine& line, std::string& error) {
    // Searched for ahead of the loop, so --analyze counts at any position and the other arguments
    // are not checked here. Only the separate word matches: written with an equals sign and a
    // file, it reaches the loop and is an unknown option.
    if (std::find(args.begin(), args.end(), "--analyze") != args.end()) {
        line.analyze = true;
        line.analyzeArgs = args;
        return 0;
    }
    // Both flags live across the whole loop, so the conflict is found in either order and with
    // other options in between. Repeating the same one is allowed.
    bool headless = false, window = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help only sets a flag and parsing goes on, so a wrong option later in the line still
        // returns -1.
        if (a == "--help" || a == "-h") {
            line.help = true;
            continue;
        }
        if (a == "--version") {
            line.version = true;
            continue;
        }
        if (a == "--headless" || a == "--window") {
            (a == "--headless" ? headless : window) = true;
            if (headless && window) {
                error = "--window and --headless cannot both be given";
                return -1;
            }
            line.face = headless ? FaceChoice::Headless : FaceChoice::Window;
            continue;
        }
        // Options with a value: "--name VALUE" or "--name=VALUE".
        std::string name = a, value;
        // Tells an empty value from a missing one: "--open=" stores an empty text, while "--open"
        // alone takes the next argument.
        bool hasValue = false;
        // The split is at the first equals sign, so "--drive=c=/data" gives the name --drive and
        // the value c=/data. The plain flags were matched before this point, so "--help=1" ends as
        // an unknown option.
        if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            hasValue = true;
        }
        // Every name here needs a branch in the chain below. A name with no branch would be
        // accepted and its value silently dropped; a branch whose name is not listed would never
        // be reached.
        static const char* kValued[] = {
            "--config",         "--runtime",      "--start-folder",  "--drive-root",
            "--drive",          "--option-board", "--main-boards",   "--driver-fault",
            "--play-port",      "--record-port",  "--uptime-offset", "--shutdown-command",
            "--reboot-command", "--open",         "--auto-play",     "--front-panel",
            "--modulator-config", "--test-input",
            "--scpi",           "--remote-bind"};
        bool known = false;
        for (const char* k : kValued) known = known || name == k;
        if (!known) {
            error = "unknown option: " + a;
            return -1;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return -1;
            }
            // The next argument is taken whatever it looks like, so "--uptime-offset -30" works.
            // The increment keeps the loop from reading the value again as an option.
            value = args[++i];
        }
        long long n = 0;
        if (name == "--config") {
            line.configFolder = value;
        } else if (name == "--runtime") {
            line.runtimeFolder = value;
        } else if (name == "--start-folder") {
            line.startFolder = value;
        } else if (name == "--drive-root") {
            line.driveRoot = value;
        } else if (name == "--drive") {
            // The length test comes first because the other two read the first two characters.
            // Three is the least that holds a letter, the equals sign and one character of folder,
            // so "c=" is refused. The cast is needed as isalpha is undefined for negative char
            // values.
            if (value.size() < 3 || !std::isalpha(static_cast<unsigned char>(value[0])) || value[1] != '=') {
                error = "--drive wants X=DIR: " + value;
                return -1;
            }
            const std::string folder = value.substr(2);
            struct stat st {};
            // stat follows symbolic links, so a link to a folder is accepted. A relative folder is
            // looked up from the current folder at the time of parsing.
            if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                error = "--drive " + value + ": no such folder: " + folder;
                return -1;
            }
            // The letter is stored in upper case, so c=/a followed by C=/b leaves one entry, with
            // /b.
            line.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])))] = folder;
        } else if (name == "--option-board") {
            bool found = false;
            for (const auto& b : kBoards) {
                if (value == b.name) {
                    line.optionBoard = b.board;
                    found = true;
                }
            }
            // Names are tried before numbers. "1394" is found in the table, while "3" matches no
            // name, parses within 0 to 7 and goes through OptionBoardFromNumber.
            if (!found && ParseInt(value, 0, 7, n)) {
                line.optionBoard = orbitrax::OptionBoardFromNumber(static_cast<int>(n));
                found = true;
            }
            if (!found) {
                error = "unknown option board: " + value;
                return -1;
            }
        } else if (name == "--main-boards") {
            if (!ParseInt(value, 0, 2, n)) {
                error = "--main-boards wants 0, 1 or 2: " + value;
                return -1;
            }
            line.mainBoards = static_cast<int>(n);
        } else if (name == "--driver-fault") {
            bool found = false;
            for (const auto& f : kFaults) {
                if (value == f.name) {
                    line.driverFault = f.fault;
                    found = true;
                }
            }
            if (!found) {
                error = "unknown driver fault: " + value;
                return -1;
            }
        } else if (name == "--open") {
            line.openDataFile = value;
        } else if (name == "--auto-play") {
            // Any word but these two is refused here, so the comparison further down can take
            // everything that is not "on" as off.
            if (value != "on" && value != "off") {
                error = "--auto-play wants on or off: " + value;
                return -1;
            }
            line.autoPlay = value == "on";
        } else if (name == "--front-panel") {
            if (value != "on" && value != "off") {
                error = "--front-panel wants on or off: " + value;
                return -1;
            }
            line.frontPanel = value == "on";
        } else if (name == "--scpi") {
            // Messages are kept in the order given and are not examined, so a faulty one does not
            // fail the parse.
            line.scpiMessages.push_back(value);
        } else if (name == "--remote-bind") {
            line.remoteBind = value;
        } else if (name == "--play-port") {
            // The port text is stored unparsed, so a malformed one still gives 0 here.
            line.playPort = value;
        } else if (name == "--record-port") {
            line.recordPort = value;
        } else if (name == "--modulator-config") {
            line.modulatorFolder = value;
        } else if (name == "--uptime-offset") {
            // Ten years either way is more than any test needs and keeps milliseconds in range.
            if (!ParseInt(value, -315'360'000, 315'360'000, n)) {
                error = "--uptime-offset wants whole seconds: " + value;
                return -1;
            }
            // The limit is 3650 days of 86,400 seconds. In milliseconds that is 315,360,000,000,
            // which is beyond 32 bits but far inside long long.
            line.uptimeOffsetSeconds = n;
        } else if (name == "--test-input") {
            line.testInput = value;
        } else if (name == "--shutdown-command") {
            line.shutdownCommand = value;
        } else if (name == "--reboot-command") {
            line.rebootCommand = value;
        }
    }
    return 0;
}

// An explicit choice wins over the environment. With Auto, one non-empty text of the three is
// enough, so an empty display together with a set wayland gives true. No display is opened to find
// out, so true does not promise that a window can be shown.
bool WantsWindow(const CCommandLine& line, const char* qpaPlatform, const char* display,
                 const char* wayland) {
    if (line.face != FaceChoice::Auto) return line.face == FaceChoice::Window;
    // Null and empty both count as not set; the pointer is tested before it is read.
    auto set = [](const char* v) { return v && *v; };
    return set(qpaPlatform) || set(display) || set(wayland);
}
