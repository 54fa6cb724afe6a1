#pragma once
// Messages and menu commands that the instrument sends to the main window.

#include <cstdint>

#include "platform/MessageQueue.h"

constexpr uint32_t WM_STATUS_UPDATE = platform::WM_USER + 3;  // wParam: status pane
constexpr uint32_t WM_PRESET_RESET = platform::WM_USER + 9;
constexpr uint32_t WM_MODULATOR_CHANNEL = platform::WM_USER + 13;  // wParam: UHF channel

// Menu command identifiers (WM_COMMAND wParam).
constexpr uintptr_t kCmdRecordMode = 32775;
constexpr uintptr_t kCmdPlay = 32808;
constexpr uintptr_t kCmdStop = 32812;
constexpr uintptr_t kCmdPlayMode = 32825;
