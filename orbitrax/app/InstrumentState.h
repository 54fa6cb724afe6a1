#pragma once
// The instrument's run-time state as others see it: the mode the frame has switched to, and what runs.

// Play, Record, or the remote side's file-list run (Record mode with a list of files).
enum class SystemMode : int { Play = 0, Record = 1, FileList = 2 };
// What runs: in Play mode a playback; in Record mode a capture, or the input monitor.
enum class RunState : int { Idle = 0, Playing = 1, Monitoring = 2, Capturing = 3 };
