#pragma once
// What the run-status bar shows during a playback or capture: the frame keeps it, a face draws it.

#include <cstdint>
#include <string>

struct RunStatus {
    static constexpr int kHidden = -1;

    bool visible = false;
    bool record = false;  // mode icon: play or record
    bool ram = false;     //            disk or RAM
    uint64_t units = 0;   // the size of the run, in its units
    int percent = 0;      // 0..100
    std::string percentText = " 0%";
    std::string elapsedText = "00:00:00";
    int firstIcon = 0;  // phase icons, indices into the bar's list of nine
    int secondIcon = kHidden;
    bool paused = false;
    uint64_t passes = 0;
};
