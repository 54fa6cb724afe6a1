// The :PLAY commands of times and of the PCR stress: the start and stop positions as times at the play
// rate, the time packets' date checked against the calendar and the table standard, and a stress
// waveform whose parameters are checked in a fixed order, each refusal with its own text.
#include <ctime>

#include "orbitrax/KestrelSrc/dtonodes.h"
#include "orbitrax/KestrelSrc/iab.h"
#include "orbitrax/Remote/commands/CommandTables.h"
#include "orbitrax/Remote/commands/HmsText.h"
#include "orbitrax/Remote/commands/RemoteHost.h"
#include "orbitrax/Remote/commands/RemoteValues.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/WindowMessages.h"

namespace orbitrax {

using namespace kestrel;

namespace {

CInstrument& Inst(CommandProcessor& cp) { return HostOf(cp).instrument; }

// ---- :PLAY:SSPOsition:TIME ----

REMOTE_SET(positionTimesSet)
{
    std::string startText, stopText;
    if (!p.getText(0, startText, e) || !p.getText(1, stopText, e))
        return;
    int64_t start = 0, stop = 0;
    if (!ParseHms(startText, start) || !ParseHms(stopText, stop)) {
        e.set(-200, "Invalid format");
        return;
    }
    const InstrumentSettings& s = Inst(cp).Settings();
    if (start < 0 || stop < 0 ||
        Inst(cp).SetStartStopPositions(s.PositionAtSeconds(start), s.PositionAtSeconds(stop)) < 0)
        e.set(-200, "Invalid argument");
}
REMOTE_QUERY(positionTimesQuery)
{
    const InstrumentSettings& s = Inst(cp).Settings();
    r.replyString(HmsText(s.PositionSeconds(s.m_startPos)));
    r.replyString(HmsText(s.PositionSeconds(s.m_stopPos)));
}

// ---- :PLAY:TIMEpacket:DEFine ----

// The first and the day after the last date the time tables of the standard can carry: the MJD's 16 bits
// (1858-11-17 to 2038-04-22) for MPEG, DVB and ARIB, GPS seconds from 1980-01-06 for ATSC.
bool DateFitsStandard(ts::StreamType standard, const std::tm& t)
{
    const int ymd = (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
    if (standard == ts::StreamType::Atsc)
        return ymd >= 19800106 && ymd <= 21060207;
    return ymd >= 18581117 && ymd <= 20380422;
}

REMOTE_SET(timeDefineSet)
{
    int32_t v[6] = {};
    for (size_t i = 0; i < 6; ++i)
        if (!p.getInt(i, v[i], e))
            return;
    std::tm t{};
    t.tm_year = v[0] - 1900;
    t.tm_mon = v[1] - 1;
    t.tm_mday = v[2];
    t.tm_hour = v[3];
    t.tm_min = v[4];
    t.tm_sec = v[5];
    t.tm_isdst = -1;
    std::tm check = t;
    const std::time_t when = std::mktime(&check);
    // mktime moves an impossible date (Feb 30, 25 o'clock) to a real one: the fields then differ.
    if (when == static_cast<std::time_t>(-1) || check.tm_year != t.tm_year || check.tm_mon != t.tm_mon ||
        check.tm_mday != t.tm_mday || check.tm_hour != t.tm_hour || check.tm_min != t.tm_min ||
        check.tm_sec != t.tm_sec || v[0] < 1601) {
        e.set(-200, "Invalid argument");
        return;
    }
    if (!DateFitsStandard(Inst(cp).Settings().m_standard, t)) {
        e.set(-200, "Out of range");
        return;
    }
    const auto utc = static_cast<uint64_t>(static_cast<int64_t>(when) + kFileTimeUnixEpochSeconds) *
                     kFileTimeUnitsPerSecond;
    if (Inst(cp).SetTimePacketClock(CTimePacketClock(utc)) < 0)
        e.set(-200, "Invalid argument");
}

REMOTE_QUERY(timeDefineQuery)
{
    const uint64_t utc = Inst(cp).TimePacketClock().Utc();
    const auto seconds = static_cast<std::time_t>(static_cast<int64_t>(utc / kFileTimeUnitsPerSecond) -
                                                  kFileTimeUnixEpochSeconds);
    std::tm t{};
    localtime_r(&seconds, &t);
    for (int v : {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec})
        r.replyInt(v);
}

// ---- :PLAY:PCR:INACcuracy ----

constexpr int kStressNone = 100;
constexpr int32_t kMaxAmplitude = 135000000;

bool NoPeriod(StressPattern w) { return w == StressPattern::Random || w == StressPattern::Offset; }

REMOTE_SET(stressSet)
{
    CInstrument& inst = Inst(cp);
    if (inst.IsRecordMode())
        return;
    int waveform = 0;
    if (!p.getEnum(0, waveform, e))
        return;
    if (waveform == kStressNone) {
        PcrStressSetting off = inst.Settings().m_pcrStressOn ? inst.Settings().PcrStress() : PcrStressSetting{};
        off.on = false;
        if (inst.SetPcrStress(off) < 0) {
            e.set(-200, "Invalid argument");
            return;
        }
        inst.PostToMainWindow(RemoteNotifyMessage{RemoteNotify::StressPid, 0}.ToMessage());
        return;
    }
    const auto w = static_cast<StressPattern>(waveform);
    const size_t want = w == StressPattern::Pulse ? 5 : NoPeriod(w) ? 3 : 4;
    if (p.size() < want) {
        e.set(-200, "Missing parameter");
        return;
    }
    if (p.size() > want) {
        e.set(-200, "Too many parameters");
        return;
    }
    int32_t pid = 0, amplitude = 0, period = 100, width = 50;
    if (!p.getInt(1, pid, e) || !p.getInt(2, amplitude, e) || (want > 3 && !p.getInt(3, period, e)) ||
        (want > 4 && !p.getInt(4, width, e)))
        return;
    const InstrumentSettings& s = inst.Settings();
    const bool signedAmplitude = w == StressPattern::Pulse || w == StressPattern::Offset;
    if (s.m_pcrStressOn && s.m_pcrStressPid != pid)
        e.set(-200, "PCR Stress Function already applied");
    else if (pid < 0 || pid > 8191)
        e.set(-200, "PID is out of range");
    else if (amplitude > kMaxAmplitude || amplitude < (signedAmplitude ? -kMaxAmplitude : 0))
        e.set(-200, "Amplitude is out of range");
    else if (!NoPeriod(w) && (period < 5 || period > 3000))
        e.set(-200, "Period is out of range");
    else if (w == StressPattern::Pulse && (width < 1 || width > 2999 || width >= period))
        e.set(-200, "Pulse Width is out of range");
    if (e.isSet())
        return;
    PcrStressSetting stress;
    stress.on = true;
    stress.pid = pid;
    stress.pid2 = -1;
    stress.pattern = w;
    stress.amplitude = amplitude;
    stress.period = period;
    stress.pulseWidth = width;
    inst.SetPcrStress(stress);
    // The tree view accepts the PID or switches the stress off again.
    inst.SendToMainWindow(RemoteNotifyMessage{RemoteNotify::StressPid, 1}.ToMessage());
    if (!inst.Settings().m_pcrStressOn)
        e.set(-200, "Invalid PID");
}

REMOTE_QUERY(stressQuery)
{
    const InstrumentSettings& s = Inst(cp).Settings();
    if (!s.m_pcrStressOn) {
        r.replyEnum(StressTokens(), kStressNone);
        return;
    }
    r.replyEnum(StressTokens(), static_cast<int>(s.m_pcrStressPattern));
    r.replyInt(s.m_pcrStressPid);
    r.replyInt(s.m_pcrStressAmplitude);
    if (!NoPeriod(s.m_pcrStressPattern))
        r.replyInt(s.m_pcrStressPeriod);
    if (s.m_pcrStressPattern == StressPattern::Pulse)
        r.replyInt(s.m_pcrStressPulseWidth);
}

const ParamPattern kSixNumbers{"Q6dddddd", {numberFactory(), numberFactory(), numberFactory(), numberFactory(),
                                            numberFactory(), numberFactory()}};
const ParamPattern kStress{"Q4dOQ2ddOdOd", {enumFactory(StressTokens()), numberFactory(), numberFactory(),
                                          numberFactory(), numberFactory()}};

const ParamPattern kTwoStrings{"Q2dd", {stringFactory(1023), stringFactory(1023)}};

const ActionBlock kPositionTimes{0x3002A, &kTwoStrings, nullptr, OnMain<positionTimesSet>,
                                 OnMainQuery<positionTimesQuery>};
const ActionBlock kTimeDefine{0x5002A, &kSixNumbers, nullptr, OnMain<timeDefineSet>, OnMainQuery<timeDefineQuery>};
const ActionBlock kStressB{0x5002A, &kStress, nullptr, OnMain<stressSet>, OnMainQuery<stressQuery>};

const CommandRow kRows[] = {
    {":PLAY:SSPOsition:TIME", &kPositionTimes},
    {":PLAY:PCR:INACcuracy", &kStressB},
    {":PLAY:TIMEpacket:DEFine", &kTimeDefine},
};

} // namespace

std::span<const CommandRow> PlayTimeAndStressRows() { return kRows; }

} // namespace orbitrax
