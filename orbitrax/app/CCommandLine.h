#pragma once
// The command line of `orbitrax`: where its files live, which simulated hardware it runs on, and which
// face it shows. Parsing never exits; main() decides what to do with the result.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hwsim/PciBus.h"
#include "orbitrax/engine/OptionInterface.h"

enum class FaceChoice { Auto, Headless, Window };

struct CCommandLine {
    FaceChoice face = FaceChoice::Auto;
    bool help = false;
    bool version = false;
    bool analyze = false;
    std::vector<std::string> analyzeArgs;  // the whole line, for the analysis's own options

    std::string configFolder;
    std::string runtimeFolder;
    std::string startFolder;
    std::string driveRoot;
    std::map<char, std::string> drives;  // upper-case letter -> host folder

    int mainBoards = 1;
    orbitrax::OptionBoard optionBoard = orbitrax::OptionBoard::None;
    hwsim::DriverFault driverFault = hwsim::DriverFault::None;
    std::string playPort = "null";
    std::string recordPort = "null";
    std::string modulatorFolder;  // the modulator's FPGA files; empty: ./kvr_config

    std::string openDataFile;      // opened after the last state, as the Open command would
    std::optional<bool> autoPlay;  // set after the last state, before auto play is looked at
    bool frontPanel = true;        // look for the front-panel program at start-up
    std::vector<std::string> scpiMessages;  // run through the remote commands at start-up, in order
    std::string remoteBind;                 // the remote server's address; empty: every local address

    std::optional<int64_t> uptimeOffsetSeconds;
    std::string testInput;  // headless: a FIFO of test-only keys and target settings (CTestInput)
    std::string shutdownCommand = "systemctl poweroff";
    std::string rebootCommand = "systemctl reboot";
};

// The options come in any order. "--analyze" anywhere makes the whole line the analysis's (its own
// options are checked by the analysis). 0, or -1 with a message in `error`: an unknown option, a missing
// value (named by its option), a bad value, --window with --headless, a --drive folder that is not there.
int ParseCommandLine(const std::vector<std::string>& args, CCommandLine& line, std::string& error);

// The --help text, and the --version line.
std::string CommandLineHelp();
std::string VersionText();

// The window face is chosen when asked for, or (Auto) when a display is there: QT_QPA_PLATFORM set, or
// DISPLAY or WAYLAND_DISPLAY not empty.
bool WantsWindow(const CCommandLine& line, const char* qpaPlatform, const char* display, const char* wayland);
