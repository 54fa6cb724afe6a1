#pragma once
// What Dashlet shares with the instrument and with the panel, and every text it shows, written once.

#include <cstdint>

#include "platform/MessageQueue.h"

namespace dashlet {

// The frame's window, as the instrument looks for it: a local link named after the title.
inline constexpr const char* kWindowTitle = "Untitled - Dashlet";

// Window messages. The instrument posts the lamp message: wParam 0 play lamp, 1 record lamp; lParam
// 0 dark, 1 lit, 2 blinking (anything else dark).
// The instrument posts this number from its side: until both read it from one catalogue, keep them equal.
inline constexpr uint32_t WM_PANEL_LED = platform::WM_USER + 1;
inline constexpr uintptr_t kCmdResetFrontPanel = 32772;  // the RTS pulse; on no menu, only posted
inline constexpr uintptr_t kCmdExit = 57602;             // tray menu "&Exit"
inline constexpr uintptr_t kCmdAbout = 57664;            // tray menu "&About..."
inline constexpr uintptr_t kBlinkTimerId = 59142;        // "LED Blinker"

// Panel lamps, by the number the panel knows them.
inline constexpr int kPlayLamp = 8;
inline constexpr int kRecordLamp = 7;

// Single instance, registry.
inline constexpr const char* kMutexName = "ZAR Series, DashletApp";
inline constexpr const char* kCompany = "Brenvale";
inline constexpr const char* kProgram = "Dashlet";
inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kPortValue = "Port";
inline constexpr const char* kDefaultPort = "/dev/ttyS0";  // the instrument's COM1

inline constexpr const char* kVersion = "1.0";

// Boxes: text and caption.
inline constexpr const char* kAlreadyExists = "Program already exists.";
inline constexpr const char* kEventFailed = "Failed to create event for thread!";
inline constexpr const char* kTtyErrorCaption = "TTY Error!";
inline constexpr const char* kCommErrorFormat = "<CE-%u>";
inline constexpr const char* kWaitErrorCaption = "Error1";  // a wait for a read or write ended in an error
inline constexpr const char* kLineErrorCaption = "Error2";  // the driver flagged errors on bytes that came
inline constexpr const char* kReadErrorCaption = "Error3";  // a read failed at once

}  // namespace dashlet
