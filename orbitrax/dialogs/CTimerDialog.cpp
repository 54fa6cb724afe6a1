/*
 * Holds the chosen local start time, refuses one that has passed, and then compares the clock with
 * it on each tick until it is due.
 */
#include "orbitrax/dialogs/CTimerDialog.h"

#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {

LocalMoment LocalMoment::From(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::time_t LocalMoment::ToTime() const {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets the system decide whether daylight saving applies on that date; a fixed 0 could put
    // a summer start an hour off.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::string LocaleDateTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[128];
    // If the text does not fit, strftime returns 0 and leaves the buffer undefined; building from
    // the count then gives an empty string.
    const size_t n = std::strftime(text, sizeof text, "%x %X", &tm);
    return std::string(text, n);
}

void CTimerDialog::SetDate(int year, int month, int day) {
    m_at.year = year;
    m_at.month = month;
    m_at.day = day;
}

void CTimerDialog::SetTime(int hour, int minute, int second) {
    m_at.hour = hour;
    m_at.minute = minute;
    m_at.second = second;
}

const char* CTimerDialog::Check(std::time_t now) const {
    const std::time_t at = m_at.ToTime();
    // A start equal to the present second is accepted.
    return at == std::time_t(-1) || at < now ? kInvalidTime : nullptr;
}

const char* CTimerWaitDialog::ModeText() const {
    return m_record ? kRecordModeText : kPlayModeText;
}

bool CTimerWaitDialog::Tick(std::time_t now) {
    m_now = now;
    // Uses >= because a late tick can skip the exact second.
    return now >= m_start;
}

bool CTimerWaitDialog::ConfirmCancel(UserInterface& ui) {
    return ui.Ask(MessageKind::Warning, kAbortTimer, Buttons::OkCancel, Answer::Cancel) == Answer::Ok;
}

}  // namespace orbitrax::dialogs
