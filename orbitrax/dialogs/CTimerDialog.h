#pragma once
// "Timer Play/Record": the start time of a timed play or capture (a date and a time under "Start at"),
// then the waiting dialog that shows the start and the current time and fires when the start has come.

#include <ctime>
#include <string>

#include "orbitrax/app/UserInterface.h"
#include "orbitrax/dialogs/DialogFormat.h"

namespace orbitrax::dialogs {

// Local date and time as the pickers hold them.
struct LocalMoment {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    static LocalMoment From(std::time_t t);
    // -1 when the system cannot place it in time.
    std::time_t ToTime() const;
};

// The user's locale date, a space, the locale time.
std::string LocaleDateTime(std::time_t t);

class CTimerDialog {
public:
    explicit CTimerDialog(std::time_t now) : m_at(LocalMoment::From(now)) {}

    const LocalMoment& At() const { return m_at; }
    void SetDate(int year, int month, int day);
    void SetTime(int hour, int minute, int second);

    // A moment before `now` is refused; nullptr or kInvalidTime.
    const char* Check(std::time_t now) const;
    bool Accept(UserInterface& ui) const { return Passes(ui, Check(std::time(nullptr))); }
    std::time_t Start() const { return m_at.ToTime(); }

private:
    LocalMoment m_at;
};

class CTimerWaitDialog {
public:
    CTimerWaitDialog(bool recordMode, std::time_t start) : m_record(recordMode), m_start(start) {}

    const char* ModeText() const;  // "Play Mode" / "Record Mode"
    std::string StartText() const { return LocaleDateTime(m_start); }
    std::string NowText() const { return LocaleDateTime(m_now); }
    // The one-second timer: true when the start time has come (the dialog ends with OK, the run starts).
    bool Tick(std::time_t now);
    // Cancel asks first; true when the user confirms the abort.
    static bool ConfirmCancel(UserInterface& ui);

private:
    bool m_record;
    std::time_t m_start;
    std::time_t m_now = 0;
};

}  // namespace orbitrax::dialogs
