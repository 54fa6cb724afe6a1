#pragma once
// The texts of the main window's status bar, free of any toolkit: seven panes of widths 90, 50, 125, 165,
// 10, 90, 30 (stream type, packet size, clock source, rate, a spacer, the RAM buffer's size, the mode).

#include <array>
#include <string>

#include "orbitrax/engine/CClockProgrammer.h"

class CInstrument;

enum class StatusPaneIndex : int {
    StreamType = 0,
    PacketSize = 1,
    ClockSource = 2,
    Rate = 3,
    Spacer = 4,
    RamBuffer = 5,
    Mode = 6,
};
constexpr std::array<int, 7> kStatusPaneWidths = {90, 50, 125, 165, 10, 90, 30};

// "INTERNAL", "EXT REF", "EXT P CLK", "EXT S CLK".
const char* ClockSourceText(orbitrax::ClockSource source);

// The mode pane's four states (play or record, disk or RAM).
enum class ModeIcon { PlayDisk, PlayRam, RecordDisk, RecordRam };
ModeIcon ModeIconOf(const CInstrument& instrument);

struct StatusPaneTexts {
    std::array<std::string, 7> text;
    ModeIcon mode = ModeIcon::PlayDisk;
};

// What every pane shows now. The record side's measured rate is shown by the record side; here the rate
// pane is blank in Record mode.
StatusPaneTexts StatusPanesOf(const CInstrument& instrument);
