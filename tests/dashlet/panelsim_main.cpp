// dashlet-panelsim: the panel simulator as a program, for end-to-end tests. Prints "device PATH", then
// one line per thing the host did ("probe a5", "config 01 00 00 3a 19 21", "lamp 20 08"). Reads commands
// on standard input: "send C0 03 C1 03" (key codes, hex), "hangup", "quit" (or end of input).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "tests/dashlet/PanelSimulator.h"

using dashlet::test::PanelSimulator;

int main(int argc, char** argv) {
    PanelSimulator::Behaviour behaviour;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--silent") {
            behaviour.echo = PanelSimulator::Echo::Silent;
        } else if (a == "--wrong-echo") {
            behaviour.echo = PanelSimulator::Echo::Wrong;
        } else if (a == "--no-config-answer") {
            behaviour.answerConfig = false;
        } else if (a == "--status" && i + 1 < argc) {
            behaviour.configStatus = static_cast<uint8_t>(std::strtoul(argv[++i], nullptr, 16));
        } else {
            std::cerr
                << "usage: dashlet-panelsim [--silent|--wrong-echo] [--no-config-answer] [--status HH]\n";
            return 2;
        }
    }
    std::mutex out;
    auto print = [&out](const std::string& line) {
        std::lock_guard<std::mutex> guard(out);
        std::cout << line << std::endl;
    };
    PanelSimulator panel(behaviour, print);
    if (const int rc = panel.Start(); rc != 0) {
        std::cerr << "dashlet-panelsim: no pseudo-terminal: " << -rc << std::endl;
        return 1;
    }
    print("device " + panel.Device());

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "quit") break;
        if (command == "hangup") {
            panel.Hangup();
            print("hung up");
        } else if (command == "send") {
            std::vector<uint8_t> codes;
            std::string hex;
            while (words >> hex)
                codes.push_back(static_cast<uint8_t>(std::strtoul(hex.c_str(), nullptr, 16)));
            print(panel.Send(codes) == 0 ? "sent" : "send failed");
        } else if (!command.empty()) {
            print("unknown command: " + command);
        }
    }
    return 0;
}
