#pragma once
// Whether the toolkit can open its display, asked before it is started: the toolkit itself aborts the
// program when it cannot.

#include <string>

// The platform QT_QPA_PLATFORM names, else the X server that DISPLAY names (or the Wayland socket, for a
// Wayland platform). False with the reason when it cannot be opened.
bool CanOpenWindow(std::string& why);
