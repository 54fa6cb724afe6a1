#pragma once
// What the ISDB-T calibration dialog needs of the modulator's calibration object: calibration mode, the
// NVRAM copy, one channel's six DAC values, and the calibration signal. Each operation returns 0 or a
// negative code; the value refusals are -23999 (channel) to -23993 (Q offset).

#include <string>

namespace orbitrax::dialogs {

struct DacValues {
    int iCoarse = 0;  // 0 to 15
    int iFine = 0;    // 0 to 255
    int iOffset = 0;  // -1023 to 1023
    int qCoarse = 0;
    int qFine = 0;
    int qOffset = 0;
    bool operator==(const DacValues&) const = default;
};

class IIsdbtCalibration {
public:
    virtual ~IIsdbtCalibration() = default;
    virtual int EnterCalibration() = 0;
    virtual int ExitCalibration() = 0;
    virtual int LoadFromNvram() = 0;
    virtual int SaveToNvram() = 0;
    // Stores a channel's values (and writes them to the DAC); refused values leave the card as it was.
    virtual int Store(int channel, const DacValues& values) = 0;
    virtual int Values(int channel, DacValues& out) = 0;
    virtual int SetCalSignal(bool on) = 0;
};

// The text shown for a calibration code: the value refusals' messages, else "Error occurred".
const char* CalibrationErrorText(int code);

}  // namespace orbitrax::dialogs
