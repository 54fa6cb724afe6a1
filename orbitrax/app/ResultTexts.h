#pragma once
// The texts of the engine's result codes, as the main frame shows them locally and as the remote side
// reads them in its error queue.

#include <string>

// The text for a code, or nullptr when the code has none (the caller then shows its own text or
// "Error %d").
const char* EngineResultText(int code, bool remote = false);
// EngineResultText, else `fallback` when given, else "Error %d".
std::string EngineResultMessage(int code, bool remote = false, const char* fallback = nullptr);
