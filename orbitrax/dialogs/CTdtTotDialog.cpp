/*
 * Converts between the date and time fields of the dialog and the clock that feeds the time
 * packets, and limits a user's start time to what the chosen standard can carry. The constructor
 * fills the fields from the instrument's clock, the setters change them unchecked, and Check
 * judges them through InRange. Apply then writes the clock and the mode, relying on Check having
 * passed. All conversions go through seconds counted from MJD 0 and treat the fields as local
 * time, with no zone shift.
 */
#include "orbitrax/dialogs/CTdtTotDialog.h"

#include "orbitrax/dialogs/DialogTexts.h"
#include "orbitrax/engine/Mjd.h"

namespace orbitrax::dialogs {

namespace {

// Days from MJD 0 to the Unix epoch, used to move between the two second counts.
constexpr int64_t kMjdUnixEpoch = 40587;  // 1970-01-01

orbitrax::CivilTime Civil(const LocalMoment& at) {
    return {at.year, at.month, at.day, at.hour, at.minute, at.second};
}

// The local FILETIME that the moment's fields name, as the preset keeps the clock.
uint64_t LocalFileTime(const LocalMoment& at) {
    // For 1970-01-01 00:00:00 the two terms cancel to 0, and the result is just the FILETIME epoch
    // offset scaled to its units.
    const int64_t unixSeconds =
        orbitrax::SecondsFromCivil(Civil(at)) - kMjdUnixEpoch * orbitrax::kSecondsPerDay;
    return uint64_t(unixSeconds + kFileTimeUnixEpochSeconds) * kFileTimeUnitsPerSecond;
}

// The inverse of LocalFileTime, except that a fraction of a second is dropped by the division.
LocalMoment MomentOfLocal(uint64_t localFileTime) {
    const int64_t unixSeconds = int64_t(localFileTime / kFileTimeUnitsPerSecond) - kFileTimeUnixEpochSeconds;
    const orbitrax::CivilTime c =
        orbitrax::CivilFromSeconds(unixSeconds + kMjdUnixEpoch * orbitrax::kSecondsPerDay);
    return {c.year, c.month, c.day, c.hour, c.minute, c.second};
}

}  // namespace

const char* CTdtTotDialog::ModeText(int index) {
    static constexpr const char* kTexts[kModes] = {"Original", "OS (Windows2000) Time", "User Define"};
    return index >= 0 && index < kModes ? kTexts[index] : "";
}

CTdtTotDialog::CTdtTotDialog(const CInstrument& instrument, ts::StreamType standard, std::time_t now)
    : m_standard(standard), m_mode(static_cast<int>(instrument.Settings().m_timePacketMode)) {
    const CTimePacketClock& clock = instrument.TimePacketClock();
    // A clock of 0 counts as not set, and the fields then start at the present moment.
    m_at = clock.Utc() != 0 ? MomentOfLocal(clock.ToLocal()) : LocalMoment::From(now);
}

const char* CTdtTotDialog::GroupText() const {
    return m_standard == ts::StreamType::Atsc ? "STT" : "TDT/TOT";
}

void CTdtTotDialog::ChooseMode(int index) {
    // An index outside the list leaves the mode unchanged.
    if (index >= 0 && index < kModes) m_mode = index;
}

void CTdtTotDialog::SetDate(int year, int month, int day) {
    m_at.year = year;
    m_at.month = month;
    m_at.day = day;
}

void CTdtTotDialog::SetTime(int hour, int minute, int second) {
    m_at.hour = hour;
    m_at.minute = minute;
    m_at.second = second;
}

bool CTdtTotDialog::InRange(ts::StreamType standard, const LocalMoment& at) {
    const orbitrax::CivilTime c = Civil(at);
    // Month and day are tested before the fields go into the calendar arithmetic.
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31) return false;
    if (standard == ts::StreamType::Atsc) {
        // A moment before the GPS epoch comes out negative, so the signed type is needed for the
        // lower test to work.
        const int64_t gps = orbitrax::GpsSecondsFromCivil(c);
        return gps >= 0 && gps <= int64_t(UINT32_MAX);
    }
    // The time of day falls away in the division, so both limit days count in full, up to
    // 23:59:59.
    const int64_t day = orbitrax::SecondsFromCivil(c) / orbitrax::kSecondsPerDay;
    return day >= orbitrax::kMjdFirst && day <= orbitrax::kMjdLast;
}

const char* CTdtTotDialog::Check() const {
    // In the other two modes the fields are not used, so an odd date there must not block OK.
    if (!PickersEnabled()) return nullptr;
    return InRange(m_standard, m_at) ? nullptr : kDateTimeOutOfRange;
}

int CTdtTotDialog::Apply(CInstrument& instrument) const {
    // Only the user mode touches the clock; the other modes leave its earlier setting in place.
    if (PickersEnabled()) instrument.SetTimePacketClock(CTimePacketClock::FromLocal(LocalFileTime(m_at)));
    return instrument.SetTimePacketMode(static_cast<orbitrax::TimePacketMode>(m_mode));
}

}  // namespace orbitrax::dialogs
