#include "orbitrax/dialogs/CIsdbtCalibrationOps.h"

#include "orbitrax/app/CHwcIsdbTModulator.h"

namespace orbitrax::dialogs {

int CIsdbtCalibrationOps::EnterCalibration() {
    return m_modulator.CalibrationMode(true);
}

int CIsdbtCalibrationOps::ExitCalibration() {
    return m_modulator.CalibrationMode(false);
}

int CIsdbtCalibrationOps::LoadFromNvram() {
    return m_modulator.LoadCalibration();
}

int CIsdbtCalibrationOps::SaveToNvram() {
    return m_modulator.StoreCalibration();
}

int CIsdbtCalibrationOps::Store(int channel, const DacValues& v) {
    return m_modulator.SetCalibration(channel, orbitrax::CalRecord{.iFineGain = v.iFine,
                                                                   .iCoarseGain = v.iCoarse,
                                                                   .iOffset = v.iOffset,
                                                                   .qFineGain = v.qFine,
                                                                   .qCoarseGain = v.qCoarse,
                                                                   .qOffset = v.qOffset});
}

int CIsdbtCalibrationOps::Values(int channel, DacValues& out) {
    orbitrax::CalRecord r;
    const int rc = m_modulator.GetCalibration(channel, r);
    if (rc == 0)
        out = DacValues{.iCoarse = r.iCoarseGain,
                        .iFine = r.iFineGain,
                        .iOffset = r.iOffset,
                        .qCoarse = r.qCoarseGain,
                        .qFine = r.qFineGain,
                        .qOffset = r.qOffset};
    return rc;
}

int CIsdbtCalibrationOps::SetCalSignal(bool on) {
    return m_modulator.CalibrationSignal(on);
}

}  // namespace orbitrax::dialogs
