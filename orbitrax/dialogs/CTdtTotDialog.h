#pragma once
// "TDT/TOT" (or "STT" for ATSC): where the time of the time packets comes from, and the user's start
// time, which must lie in the range that the standard's time field can carry.

#include <ctime>

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/dialogs/CTimerDialog.h"

#include "orbitrax/dialogs/DialogFormat.h"

namespace orbitrax::dialogs {

class CTdtTotDialog {
public:
    static constexpr int kModes = 3;
    static const char* ModeText(int index);  // "Original", "OS (Windows2000) Time", "User Define"

    // `standard`: the one chosen in the Others dialog when the button was pressed.
    CTdtTotDialog(const CInstrument& instrument, ts::StreamType standard, std::time_t now);

    const char* GroupText() const;  // "STT" for ATSC, else "TDT/TOT"
    int Mode() const { return m_mode; }
    void ChooseMode(int index);
    bool PickersEnabled() const { return m_mode == int(orbitrax::TimePacketMode::User); }
    const LocalMoment& At() const { return m_at; }
    void SetDate(int year, int month, int day);
    void SetTime(int hour, int minute, int second);

    // "User Define" only: nullptr or kDateTimeOutOfRange.
    const char* Check() const;
    bool Accept(UserInterface& ui) const { return Passes(ui, Check()); }
    int Apply(CInstrument& instrument) const;

    // DVB/ARIB (and MPEG2): the 16-bit MJD of the TDT, 1900-03-01 to 2038-04-22; ATSC: the 32-bit GPS
    // seconds of the STT, from 1980-01-06.
    static bool InRange(ts::StreamType standard, const LocalMoment& at);

private:
    ts::StreamType m_standard;
    int m_mode;
    LocalMoment m_at;
};

}  // namespace orbitrax::dialogs
