#include "orbitrax/dialogs/DialogContext.h"

#include "orbitrax/app/CApplication.h"
#include "orbitrax/engine/CCardLibrary.h"

namespace orbitrax::dialogs {

CDialogCommands::Context DialogContextFor(CApplication& app) {
    CDialogCommands::Context c;
    c.dataFile = [&app] { return app.Document() ? app.Document()->DataPath() : std::string(); };
    c.reanalyse = [&app] {
        if (app.Document() && !app.Document()->DataPath().empty())
            app.Document()->OpenDataFile(app.Document()->DataPath());
    };
    c.isdbtInfo = [&app]() -> const orbitrax::analysis::IsdbtInfo* {
        if (!app.Document() || !app.Instrument().Settings().m_isdbtFile) return nullptr;
        return &app.Document()->Isdbt();
    };
    c.ramBufferBytes = [&app] {
        uint64_t size = 0;
        app.Instrument().Engine().RamBufferData(size);
        return size;
    };
    return c;
}

BoardVersions CardBoardVersions(orbitrax::CCardLibrary& card) {
    BoardVersions v;
    if (card.MainBoardVersions(v.mainHardware, v.mainCode) < 0) v.mainHardware = v.mainCode = 0;
    v.option = card.OptionBoard();
    if (card.OptionBoardVersions(v.optionHardware, v.optionCode) < 0) v.optionHardware = v.optionCode = 0;
    return v;
}

}  // namespace orbitrax::dialogs
