#pragma once
// Result codes of the instrument's operations: 0 or negative, never an exception. Their texts belong to
// the frame (ResultTexts.h).

enum InstrumentResult : int {
    kInstrumentOk = 0,
    kInstrumentRefused = -1,  // capture running, no option board, input restart failed, bad value
    kNotAllowedIn310mPort = -23990,
    kNo1394NodeSelected = -24000,
    kWrongMode = -32749,
    kCaptureIsRunning = -32753,
    kSystemJustStarted = -32754,
    kRamBufferTooSmall = -32755,
    kNoDataFile = -32756,
};

// An IEEE 1394 card operation that failed with its code n.
constexpr int Ieee1394CardError(int n) {
    return n - 25000;
}
