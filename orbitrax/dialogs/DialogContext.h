#pragma once
// What the dialog commands learn from the running application: the document's data file and ISDB-T
// information, the analysis again after an Others change, the RAM buffer's size, the measured record
// rate, whether the record interface has the D-valid input, the PCR item under the tree's cursor and its
// mark, and the boards' versions from the card library. The option cards' 1394 link and calibration come
// from OptionDialogOps, which the owner of the dialogs keeps beside them (unset, the dialogs act as for a
// card without them).

#include "orbitrax/dialogs/CDialogCommands.h"

class CApplication;
class CInstrument;

namespace orbitrax {
class CCardLibrary;
}

namespace orbitrax::dialogs {

// `card`: the card library the application's hardware runs on (null: none, the versions read 0).
CDialogCommands::Context DialogContextFor(CApplication& app, orbitrax::CCardLibrary* card = nullptr);

// The main and option boards' versions as the card library reads them (zero where it cannot).
BoardVersions CardBoardVersions(orbitrax::CCardLibrary& card);
// The modulator's own versions, as its card reads them (left as they are without the card).
void AddModulatorVersions(const CInstrument& instrument, BoardVersions& v);

// "Ignore Dvalid" is offered for the standard input and for the option inputs that carry D-valid (the
// universal, BNC serial and DHEI interfaces).
bool IgnoreDvalidOffered(const CInstrument& instrument);

}  // namespace orbitrax::dialogs
