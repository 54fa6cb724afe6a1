#pragma once
// The ISDB-T calibration dialog's view of the modulator (IIsdbtCalibration) over the instrument's
// modulator block: calibration mode, the NVRAM copy, a channel's six DAC values, the calibration signal.

#include "orbitrax/dialogs/IIsdbtCalibration.h"

class CHwcIsdbTModulator;

namespace orbitrax::dialogs {

class CIsdbtCalibrationOps : public IIsdbtCalibration {
public:
    explicit CIsdbtCalibrationOps(CHwcIsdbTModulator& modulator) : m_modulator(modulator) {}

    int EnterCalibration() override;
    int ExitCalibration() override;
    int LoadFromNvram() override;
    int SaveToNvram() override;
    int Store(int channel, const DacValues& values) override;
    int Values(int channel, DacValues& out) override;
    int SetCalSignal(bool on) override;

private:
    CHwcIsdbTModulator& m_modulator;
};

}  // namespace orbitrax::dialogs
