// The ISDB-T modulator's command set: its ASI output's format, the UHF channel, the PLL lock, the record
// clock, and the calibration of the I/Q DAC (calibration mode, the NVRAM copy, one channel's values).
#include "orbitrax/KestrelSrc/dtonodes.h"
#include "orbitrax/KestrelSrc/iab.h"
#include "orbitrax/Remote/commands/OptionCommandSets.h"
#include "orbitrax/Remote/commands/OptionValues.h"
#include "orbitrax/Remote/commands/RemoteHost.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/options/ModulatorCard.h"

namespace orbitrax {

using namespace kestrel;

namespace {

CInstrument& Inst(CommandProcessor& cp) {
    return HostOf(cp).instrument;
}
CHwcIsdbTModulator& Modulator(CommandProcessor& cp) {
    return Inst(cp).Modulator();
}

// The token value that stands for ASI in the clock source list. It is no ClockSource value:
// clockSourceSet turns it into 0 and clockSourceQuery turns 0 back into it.
constexpr int kAsiClock = 1000;

// Refused while the modulator runs: -200 without a message of its own.
REMOTE_SET(asiFormatSet) {
    int v = 0;
    if (p.getEnum(0, v, e) && Modulator(cp).SetAsiFormat(static_cast<AsiFormat>(v)) < 0) e.set(-200, nullptr);
}
// Reads the modulator's own stored format, not the m_asiFormat of the instrument's settings that
// the ASI board's command uses.
REMOTE_QUERY(asiFormatQuery) {
    r.replyEnum(AsiFormatTokens(), static_cast<int>(Modulator(cp).Stored().m_asiFormat));
}

// The main window is told the new channel by the modulator block.
REMOTE_SET(channelSet) {
    int32_t channel = 0;
    if (!p.getInt(0, channel, e)) return;
    // A number outside the limits never reaches SetChannel; a failure of SetChannel itself gets
    // the same text.
    if (channel < CHwcIsdbTModulator::kFirstChannel || channel > CHwcIsdbTModulator::kLastChannel ||
        Modulator(cp).SetChannel(channel) < 0)
        e.set(-200, "out of range");
}
REMOTE_QUERY(channelQuery) {
    r.replyInt(Modulator(cp).Channel());
}

REMOTE_QUERY(pllQuery) {
    // Without a card the reply is false, not an error.
    const ModulatorCard* card = Modulator(cp).Card();
    r.replyBool(card && card->DigitalPllLocked());
}

// The record clock: ASI is the internal clock here; the internal clock by its own name and the
// external parallel and serial clocks are refused.
REMOTE_SET(clockSourceSet) {
    int v = 0;
    if (!p.getEnum(0, v, e)) return;
    // The test below looks at the token v and not at source: ASI arrives as 1000, becomes source 0
    // and passes, while the internal clock's own token 0 is refused although it names the same
    // source.
    const auto source = static_cast<ClockSource>(v == kAsiClock ? 0 : v);
    if (v == 0 || IsExternalClock(source)) {
        e.set(-200, "Invalid argument");
        return;
    }
    RefusedWith(Inst(cp).SetClockSource(source), e);
}
REMOTE_QUERY(clockSourceQuery) {
    const int source = static_cast<int>(Inst(cp).Settings().m_clockSource);
    // Source 0 goes out as ASI, a token that clockSourceSet accepts, so the reply can be sent back
    // as a setting.
    r.replyEnum(ClockSourceTokens(), source == 0 ? kAsiClock : source);
}

// ---- Calibration ----

bool NotInCalibration(CommandProcessor& cp, ErrorInfo& e) {
    // True means refused, with the error already set, so callers stop at once.
    if (Modulator(cp).InCalibration()) return false;
    e.set(-200, "Not cal mode");
    return true;
}

REMOTE_SET(calModeSet) {
    bool on = false;
    if (!p.getBool(0, on, e)) return;
    CInstrument& inst = Inst(cp);
    // Applies to switching on; calibration mode can be left in Record mode too. It comes before
    // the playback is stopped, so a refused request does not interrupt anything.
    if (on && inst.SystemMode() == SystemMode::Record) {
        e.set(-200, "Invalid command in Record mode");
        return;
    }
    // The modulator is prepared: a playback through it ends first.
    if (on) inst.StopPlayForChange();
    RefusedWith(Modulator(cp).CalibrationMode(on), e, "Hardware Error");
}
REMOTE_QUERY(calModeQuery) {
    r.replyBool(Modulator(cp).InCalibration());
}

// Needs calibration mode, as storing, setting and reading the values do: :CALibration:MODE must be
// switched on first.
REMOTE_SET(calLoadCommand) {
    if (!NotInCalibration(cp, e)) RefusedWith(Modulator(cp).LoadCalibration(), e, "Hardware Error");
}
REMOTE_SET(calStoreCommand) {
    if (!NotInCalibration(cp, e)) RefusedWith(Modulator(cp).StoreCalibration(), e, "Hardware Error");
}

// Both limits are allowed values; text is the whole error message for a value outside them.
struct CalRange {
    int min, max;
    const char* text;
};
// In the order of the parameters and of the checks.
constexpr CalRange kCalRanges[7] = {
    {13, 62, "out of range: Channel number"}, {0, 15, "out of range: I Coarse Gain"},
    {0, 255, "out of range: I Fine Gain"},    {-1023, 1023, "out of range: I Offset"},
    {0, 15, "out of range: Q Coarse Gain"},   {0, 255, "out of range: Q Fine Gain"},
    {-1023, 1023, "out of range: Q Offset"},
};

// index is the parameter's place, 0 to 6, and is not checked. With index 3, -1023 passes and -1024
// is refused as "out of range: I Offset".
bool OutOfRange(int index, int32_t value, ErrorInfo& e) {
    const CalRange& r = kCalRanges[index];
    if (value >= r.min && value <= r.max) return false;
    e.set(-200, r.text);
    return true;
}

REMOTE_SET(calDataSet) {
    // All seven numbers are read, then the mode and then all ranges are checked before
    // SetCalibration is called, so a bad last value cannot leave a channel half changed. With
    // several values out of range, the first in parameter order is reported.
    int32_t v[7] = {};
    for (int i = 0; i < 7; ++i)
        if (!p.getInt(static_cast<size_t>(i), v[i], e)) return;
    if (NotInCalibration(cp, e)) return;
    for (int i = 0; i < 7; ++i)
        if (OutOfRange(i, v[i], e)) return;
    const CalRecord record{.iFineGain = v[2],
                           .iCoarseGain = v[1],
                           .iOffset = v[3],
                           .qFineGain = v[5],
                           .qCoarseGain = v[4],
                           .qOffset = v[6]};
    RefusedWith(Modulator(cp).SetCalibration(v[0], record), e, "Hardware Error");
}
REMOTE_QUERY(calDataQuery) {
    int32_t channel = 0;
    // The first check that fails sets the error and skips the rest. Index 0 is the channel's
    // range, so a query accepts the same 13 to 62 as a set.
    if (!p.getInt(0, channel, e) || NotInCalibration(cp, e) || OutOfRange(0, channel, e)) return;
    CalRecord c;
    if (RefusedWith(Modulator(cp).GetCalibration(channel, c), e, "Hardware Error")) return;
    // Replied in the order calDataSet reads them, so an answer can be sent back unchanged as a
    // set.
    for (int v : {channel, c.iCoarseGain, c.iFineGain, c.iOffset, c.qCoarseGain, c.qFineGain, c.qOffset})
        r.replyInt(v);
}

const ParamPattern kAsiFormat{"d", {enumFactory(AsiFormatTokens())}};
const ParamPattern kNumber{"d", {numberFactory()}};
const ParamPattern kBool{"d", {boolFactory()}};
const ParamPattern kClockSource{"d", {enumFactory(ClockSourceTokens())}};
const ParamPattern kSevenNumbers{"Q7ddddddd",
                                 {numberFactory(), numberFactory(), numberFactory(), numberFactory(),
                                  numberFactory(), numberFactory(), numberFactory()}};

const ActionBlock kAsiFormatB{0x5002A, &kAsiFormat, nullptr, OnMain<asiFormatSet>,
                              OnMainQuery<asiFormatQuery>};
const ActionBlock kChannel{0x5002A, &kNumber, nullptr, OnMain<channelSet>, OnMainQuery<channelQuery>};
const ActionBlock kPll{0x50020, nullptr, nullptr, nullptr, OnMainQuery<pllQuery>};
const ActionBlock kClockSourceB{0x5002A, &kClockSource, nullptr, OnMain<clockSourceSet>,
                                OnMainQuery<clockSourceQuery>};
const ActionBlock kCalMode{0x3002A, &kBool, nullptr, OnMain<calModeSet>, OnMainQuery<calModeQuery>};
const ActionBlock kCalLoad{0x50008, nullptr, nullptr, OnMain<calLoadCommand>, nullptr};
const ActionBlock kCalStore{0x50008, nullptr, nullptr, OnMain<calStoreCommand>, nullptr};
// Has two patterns: the set form takes seven numbers, the query takes one, the channel to read.
const ActionBlock kCalData{0x3002E, &kSevenNumbers, &kNumber, OnMain<calDataSet>, OnMainQuery<calDataQuery>};

// The channel and PLL rows under :PLAY and :RECord share their blocks, so a channel set through
// one is read through the other.
const CommandRow kModulator[] = {
    {":PLAY:ASI:FORMat", &kAsiFormatB},
    {":PLAY:ISDBT:FREQuency:CHANnel", &kChannel},
    {":PLAY:ISDBT:PLL:LOCKed", &kPll},
    {":RECord:ISDBT:FREQuency:CHANnel", &kChannel},
    {":RECord:ISDBT:CLOCk:SOURce", &kClockSourceB},
    {":RECord:ISDBT:PLL:LOCKed", &kPll},
    {":CALibration:MODE", &kCalMode},
    {":CALibration:LOAD", &kCalLoad},
    {":CALibration:STORe", &kCalStore},
    {":CALibration:DATA", &kCalData},
};

}  // namespace

std::span<const CommandRow> ModulatorCommandRows() {
    return kModulator;
}

}  // namespace orbitrax
