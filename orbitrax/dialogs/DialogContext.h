#pragma once
// What the dialog commands learn from the running application: the document's data file and ISDB-T
// information, the analysis again after an Others change, the RAM buffer's size. What the application
// does not know yet (the record rate, the tree's cursor, the board versions, the option cards' 1394
// link and calibration) is left unset, and the dialogs that need it say so or do not open.

#include "orbitrax/dialogs/CDialogCommands.h"

class CApplication;

namespace orbitrax {
class CCardLibrary;
}

namespace orbitrax::dialogs {

CDialogCommands::Context DialogContextFor(CApplication& app);

// The main and option boards' versions as the card library reads them (zero where it cannot). The
// modulator's own version registers are the modulator option's to read.
BoardVersions CardBoardVersions(orbitrax::CCardLibrary& card);

}  // namespace orbitrax::dialogs
