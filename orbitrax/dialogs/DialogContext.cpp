/*
 * Binds the dialogs' questions about the running program to functions that look up the answer when
 * called, so a document opened later is seen without building the context again. The functions
 * hold a reference to the application and the bare card pointer, so both must outlive the context.
 * The board versions are gathered in two steps, first from the card library and then from the
 * modulator's own card.
 */
#include "orbitrax/dialogs/DialogContext.h"

#include "orbitrax/app/CApplication.h"
#include "orbitrax/engine/CCardLibrary.h"
#include "orbitrax/options/ModulatorCard.h"

namespace orbitrax::dialogs {

CDialogCommands::Context DialogContextFor(CApplication& app, orbitrax::CCardLibrary* card) {
    CDialogCommands::Context c;
    c.dataFile = [&app] { return app.Document() ? app.Document()->DataPath() : std::string(); };
    c.reanalyse = [&app] {
        // Opening the same path again is what runs the analysis anew; without a document or a path
        // nothing happens.
        if (app.Document() && !app.Document()->DataPath().empty())
            app.Document()->OpenDataFile(app.Document()->DataPath());
    };
    c.isdbtInfo = [&app]() -> const orbitrax::analysis::IsdbtInfo* {
        // The null result stands for no ISDB-T information. A non-null pointer refers to the
        // document's data, so it should be fetched again rather than kept.
        if (!app.Document() || !app.Instrument().Settings().m_isdbtFile) return nullptr;
        return &app.Document()->Isdbt();
    };
    c.ramBufferBytes = [&app] {
        // Starts at 0 so that the answer is defined even if the engine reports no size.
        uint64_t size = 0;
        app.Instrument().Engine().RamBufferData(size);
        return size;
    };
    // Unlike the functions around it, this value is copied once, now. An empty registry value
    // leaves the context's own default.
    if (!app.RegistryValues().m_calibrationPasswordHash.empty())
        c.calibrationPasswordHash = app.RegistryValues().m_calibrationPasswordHash;
    c.recordRateBps = [&app] { return app.Instrument().Engine().MeasuredInputRate(); };
    c.ignoreDvalidOffered = [&app] { return IgnoreDvalidOffered(app.Instrument()); };
    c.stressPidAtCursor = [&app](int& pid, int& pid2) { app.Menus().ChosenPcrItem(pid, pid2); };
    c.markStressPid = [&app](int pid, int) { app.Face().MarkStressPid(pid); };
    c.boardVersions = [&app, card] {
        BoardVersions v;
        if (card) v = CardBoardVersions(*card);
        // Must follow the card library step, whose assignment replaces the whole structure.
        AddModulatorVersions(app.Instrument(), v);
        return v;
    };
    return c;
}

BoardVersions CardBoardVersions(orbitrax::CCardLibrary& card) {
    BoardVersions v;
    // Both numbers are cleared on failure, so a half-finished read cannot show.
    if (card.MainBoardVersions(v.mainHardware, v.mainCode) < 0) v.mainHardware = v.mainCode = 0;
    v.option = card.OptionBoard();
    if (card.OptionBoardVersions(v.optionHardware, v.optionCode) < 0) v.optionHardware = v.optionCode = 0;
    return v;
}

void AddModulatorVersions(const CInstrument& instrument, BoardVersions& v) {
    const orbitrax::ModulatorCard* card = instrument.Modulator().Card();
    if (card == nullptr || !card->IsOpen()) return;
    // The card reads them as: 1044's low nibble, control word bits 31 to 24, 1040, coder, framer.
    const std::array<uint8_t, 5> r = card->ReadVersions();
    v.modulatorRegister1044 = r[0];
    // Reorders to control word, coder, framer, 1040, the order the status row prints. Readings {5,
    // 1, 2, 3, 4} give the code "01,03,04,02".
    v.modulatorCode = {r[1], r[3], r[4], r[2]};
}

bool IgnoreDvalidOffered(const CInstrument& instrument) {
    // Recording from SPI settles the answer whatever option board is fitted.
    if (instrument.Settings().m_recordFromSpi) return true;
    switch (instrument.OptionBoard()) {
        case orbitrax::OptionBoard::UnivIf:
        case orbitrax::OptionBoard::BncIf:
        case orbitrax::OptionBoard::Dhei:
            return true;
        default:
            return false;
    }
}

}  // namespace orbitrax::dialogs
