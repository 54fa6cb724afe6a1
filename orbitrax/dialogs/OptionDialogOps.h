#pragma once
// The option cards' operations that the dialog commands take through their context, made over the
// instrument's blocks and living as long as the commands do: the owner of a CDialogCommands keeps one
// of these beside it and fills the context with it.

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/dialogs/CDialogCommands.h"
#include "orbitrax/dialogs/CIeee1394LinkOps.h"
#include "orbitrax/dialogs/CIsdbtCalibrationOps.h"

namespace orbitrax::dialogs {

struct OptionDialogOps {
    explicit OptionDialogOps(CInstrument& instrument)
        : link(instrument.Ieee1394()), calibration(instrument.Modulator()) {}
    // Only the fitted board's operations are offered.
    void Fill(CDialogCommands::Context& context, orbitrax::OptionBoard board) {
        context.link1394 = board == orbitrax::OptionBoard::Ieee1394 ? &link : nullptr;
        context.calibration = board == orbitrax::OptionBoard::IsdbtModulator ? &calibration : nullptr;
    }

    CIeee1394LinkOps link;
    CIsdbtCalibrationOps calibration;
};

}  // namespace orbitrax::dialogs
