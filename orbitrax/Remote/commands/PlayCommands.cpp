// The :PLAY commands: the play settings of the instrument, the data file, and the run control. Every
// refusal is -200 with the instrument's text and leaves the setting as it was.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "orbitrax/KestrelSrc/dtonodes.h"
#include "orbitrax/KestrelSrc/iab.h"
#include "orbitrax/Remote/commands/CommandTables.h"
#include "orbitrax/Remote/commands/RemoteHost.h"
#include "orbitrax/Remote/commands/RemoteValues.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/WindowMessages.h"

namespace orbitrax {

using namespace kestrel;

namespace {

CInstrument& Inst(CommandProcessor& cp) { return HostOf(cp).instrument; }
bool IsPartialTs(const CInstrument& inst) { return inst.PlayStreamType() == ts::StreamType::PartialTs; }
bool IsNonTs(const CInstrument& inst) { return inst.PlayStreamType() == ts::StreamType::NonTs; }

constexpr double kMinRate = 0.001;
constexpr double kMaxRate = 250.0;
constexpr int64_t kMaxRatioTerm = 2000000000;

// ---- The data file ----

REMOTE_SET(loadFileSet)
{
    std::string name;
    if (!p.getText(0, name, e) || name.empty())
        return;
    CInstrument& inst = Inst(cp);
    if (inst.IsRecordMode())
        return;
    std::string path;
    struct stat st {};
    if (inst.RunState() == RunState::Playing || !ResolveRemotePath(inst, name, false, path) ||
        ::stat(HostPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        e.set(-200, "File not open");
        return;
    }
    if (inst.SendToMainWindow(PathMessage{WM_REMOTE_OPEN_FILE, &path}.ToMessage()) < 0)
        e.set(-200, "File not open");
}
REMOTE_QUERY(loadFileQuery) { r.replyString(Inst(cp).CurrentFile()); }

REMOTE_QUERY(standardQuery)
{
    if (Inst(cp).IsRecordMode()) {
        e.set(-200, "Invalid command");
        return;
    }
    r.replyEnum(StreamStandardTokens(), static_cast<int>(Inst(cp).PlayStreamType()));
}

REMOTE_SET(packetSet)
{
    CInstrument& inst = Inst(cp);
    if (p.at(0) && p.at(0)->typeCode() == DTO_ENUM) { // NONTs
        if (IsPartialTs(inst) || inst.Is310mPortMode()) {
            e.set(-200, "Invalid argument");
            return;
        }
        Refused(inst.SetPacketSize(0), e);
        return;
    }
    int32_t size = 0;
    if (!p.getInt(0, size, e))
        return;
    if (!inst.IsRecordMode() && IsNonTs(inst)) {
        e.set(-200, "Invalid argument");
        return;
    }
    if (size == 192 && IsPartialTs(inst))
        return;
    if ((size != 188 && size != 204 && size != 208) || (inst.Is310mPortMode() && size != 188)) {
        e.set(-200, "Invalid packet size");
        return;
    }
    Refused(inst.SetPacketSize(size), e, "Invalid packet size");
}
REMOTE_QUERY(packetQuery)
{
    const int size = Inst(cp).Settings().m_packetSize;
    if (size == 0)
        r.replyEnum(NonTsToken(), 0);
    else
        r.replyInt(size);
}

// ---- Rates ----

// The original rate of the file (its default rate) must stay below the play rate with ES rate fixed.
bool FasterThanOriginal(const CInstrument& inst, double mbps)
{
    const InstrumentSettings& s = inst.Settings();
    return mbps > 27.0 * s.m_defaultRateNum / s.m_defaultRateDen;
}

// A P_TS file plays at its own rate: only 0 is taken, and changes nothing.
bool PartialTsRate(CInstrument& inst, bool zero, ErrorInfo& e)
{
    if (!IsPartialTs(inst))
        return false;
    if (!zero)
        e.set(-200, "Invalid argument");
    return true;
}

void SetRateReal(CommandProcessor& cp, DtoList& p, ErrorInfo& e, bool defaultRate)
{
    double mbps = 0;
    if (!p.getReal(0, mbps, e))
        return;
    CInstrument& inst = Inst(cp);
    if (PartialTsRate(inst, mbps == 0, e))
        return;
    if (!(mbps >= kMinRate && mbps <= kMaxRate)) {
        e.set(-200, defaultRate ? "Out of range" : "out of range");
        return;
    }
    if (!defaultRate && inst.Settings().m_esRateFixed && !FasterThanOriginal(inst, mbps)) {
        e.set(-200, "Clock Rate must be faster than original");
        return;
    }
    if (!defaultRate) {
        Refused(inst.SetRateMbps(mbps), e);
        return;
    }
    uint32_t num = 0, den = 0;
    if (!Refused(inst.Engine().RateToRatio(mbps, num, den), e))
        Refused(inst.SetDefaultRate(num, den), e);
}

void SetRateRatio(CommandProcessor& cp, DtoList& p, ErrorInfo& e, bool defaultRate)
{
    int64_t n = 0, d = 0;
    if (!p.getInt64(0, n, e) || !p.getInt64(1, d, e))
        return;
    CInstrument& inst = Inst(cp);
    if (PartialTsRate(inst, n == 0, e))
        return;
    const double mbps = n >= 1 && d >= 1 ? 27.0 * static_cast<double>(n) / static_cast<double>(d) : 0;
    if (n < 1 || d < 1 || n > kMaxRatioTerm || d > kMaxRatioTerm || mbps < kMinRate || mbps > kMaxRate) {
        e.set(-200, "Invalid argument");
        return;
    }
    if (!defaultRate && inst.Settings().m_esRateFixed && !FasterThanOriginal(inst, mbps)) {
        e.set(-200, "Clock Rate must be faster than original");
        return;
    }
    const auto num = static_cast<uint32_t>(n), den = static_cast<uint32_t>(d);
    Refused(defaultRate ? inst.SetDefaultRate(num, den) : inst.SetRate(num, den), e);
}

REMOTE_SET(rateSet) { SetRateReal(cp, p, e, false); }
REMOTE_SET(defaultRateSet) { SetRateReal(cp, p, e, true); }
REMOTE_SET(ratioSet) { SetRateRatio(cp, p, e, false); }
REMOTE_SET(defaultRatioSet) { SetRateRatio(cp, p, e, true); }

REMOTE_QUERY(rateQuery) { r.replyReal(IsPartialTs(Inst(cp)) ? 0.0 : Inst(cp).RateMbps()); }
REMOTE_QUERY(defaultRateQuery)
{
    const InstrumentSettings& s = Inst(cp).Settings();
    r.replyReal(IsPartialTs(Inst(cp)) ? 0.0 : 27.0 * s.m_defaultRateNum / s.m_defaultRateDen);
}
void ReplyRatio(CommandProcessor& cp, DtoList& r, uint32_t num, uint32_t den)
{
    const bool pts = IsPartialTs(Inst(cp));
    r.replyInt64(pts ? 0 : num);
    r.replyInt64(pts ? 1 : den);
}
REMOTE_QUERY(ratioQuery) { ReplyRatio(cp, r, Inst(cp).Settings().m_rateNum, Inst(cp).Settings().m_rateDen); }
REMOTE_QUERY(defaultRatioQuery)
{
    ReplyRatio(cp, r, Inst(cp).Settings().m_defaultRateNum, Inst(cp).Settings().m_defaultRateDen);
}

REMOTE_SET(clockSourceSet)
{
    int v = 0;
    if (!p.getEnum(0, v, e))
        return;
    CInstrument& inst = Inst(cp);
    if (v == 1000 || (IsPartialTs(inst) && v != 0)) {
        e.set(-200, "Invalid argument");
        return;
    }
    Refused(inst.SetClockSource(static_cast<ClockSource>(v)), e);
}
REMOTE_QUERY(clockSourceQuery)
{
    r.replyEnum(ClockSourceTokens(), static_cast<int>(Inst(cp).Settings().m_clockSource));
}

REMOTE_SET(esRateFixedSet)
{
    bool on = false;
    if (!p.getBool(0, on, e))
        return;
    CInstrument& inst = Inst(cp);
    if (on && !FasterThanOriginal(inst, inst.RateMbps())) {
        e.set(-200, "Clock Rate must be faster than original");
        return;
    }
    Refused(inst.SetEsRateFixed(on), e);
}

// ---- Flags ----

// On/off settings that take any value: the field read back, the instrument's setter.
template <bool InstrumentSettings::*Field, int (CInstrument::*Setter)(bool)>
REMOTE_SET(flagSet)
{
    bool on = false;
    if (p.getBool(0, on, e))
        Refused((Inst(cp).*Setter)(on), e);
}
template <bool InstrumentSettings::*Field, int (CInstrument::*Setter)(bool)>
REMOTE_QUERY(flagQuery)
{
    r.replyBool(Inst(cp).Settings().*Field);
}

// Update needs TS packets: a non-TS file, P_TS or packet size 0 takes only OFF.
bool UpdateImpossible(const CInstrument& inst)
{
    return IsNonTs(inst) || IsPartialTs(inst) || inst.Settings().m_packetSize == 0;
}
REMOTE_SET(updateSet)
{
    bool on = false;
    if (!p.getBool(0, on, e))
        return;
    if (on && UpdateImpossible(Inst(cp))) {
        e.set(-200, "Invalid argument");
        return;
    }
    Refused(Inst(cp).SetUpdate(on), e);
}
REMOTE_QUERY(updateQuery) { r.replyBool(!UpdateImpossible(Inst(cp)) && Inst(cp).Settings().m_update); }

// ---- Sync signals ----

bool SyncFixed(const CInstrument& inst) { return inst.Settings().m_packetSize == 0 || IsPartialTs(inst); }

REMOTE_SET(syncSet)
{
    int v = 0;
    if (!p.getEnum(0, v, e))
        return;
    CInstrument& inst = Inst(cp);
    if (SyncFixed(inst) && v != static_cast<int>(PlaySync::NonTs)) {
        e.set(-200, "Invalid argument");
        return;
    }
    Refused(inst.SetSync(static_cast<PlaySync>(v)), e);
}
REMOTE_QUERY(syncQuery)
{
    const CInstrument& inst = Inst(cp);
    r.replyEnum(SyncTokens(), SyncFixed(inst) ? 2 : static_cast<int>(inst.Settings().m_sync));
}

// NONE switches the signal off; a number switches it on with that interval (or width).
template <bool InstrumentSettings::*On, int32_t InstrumentSettings::*Value, int (CInstrument::*SetOn)(bool),
          int (CInstrument::*SetValue)(int)>
REMOTE_SET(signalSet)
{
    CInstrument& inst = Inst(cp);
    if (p.at(0) && p.at(0)->typeCode() == DTO_ENUM) {
        if (!IsPartialTs(inst))
            Refused((inst.*SetOn)(false), e);
        return;
    }
    int32_t v = 0;
    if (!p.getInt(0, v, e))
        return;
    if (IsPartialTs(inst)) {
        e.set(-200, "Invalid argument");
        return;
    }
    const InstrumentSettings before = inst.Settings();
    if (Refused((inst.*SetValue)(v), e) || Refused((inst.*SetOn)(true), e)) {
        (inst.*SetValue)(before.*Value);
        (inst.*SetOn)(before.*On);
    }
}
template <bool InstrumentSettings::*On, int32_t InstrumentSettings::*Value, int (CInstrument::*SetOn)(bool),
          int (CInstrument::*SetValue)(int)>
REMOTE_QUERY(signalQuery)
{
    const CInstrument& inst = Inst(cp);
    if (!(inst.Settings().*On) || IsPartialTs(inst))
        r.replyEnum(NoneToken(), 0);
    else
        r.replyInt(inst.Settings().*Value);
}

REMOTE_SET(sourceSet)
{
    int v = 0;
    if (p.getEnum(0, v, e))
        Refused(Inst(cp).SetRamSource(v == 3), e);
}
REMOTE_QUERY(sourceQuery) { r.replyEnum(SourceTokens(), Inst(cp).Settings().m_ramSource ? 3 : 4); }

REMOTE_SET(positionsSet)
{
    int64_t start = 0, stop = 0;
    if (!p.getInt64(0, start, e) || !p.getInt64(1, stop, e))
        return;
    if (start < 0 || stop < 0) {
        e.set(-200, "Invalid argument");
        return;
    }
    Refused(Inst(cp).SetStartStopPositions(static_cast<uint64_t>(start), static_cast<uint64_t>(stop)), e);
}
REMOTE_QUERY(positionsQuery)
{
    r.replyInt64(static_cast<long long>(Inst(cp).Settings().m_startPos));
    r.replyInt64(static_cast<long long>(Inst(cp).Settings().m_stopPos));
}

REMOTE_SET(pcrInitialSet)
{
    int64_t base = 0, ext = 0;
    if (!p.getInt64(0, base, e) || !p.getInt64(1, ext, e))
        return;
    if (base < 0 || base >= (int64_t{1} << 33) || ext < 0 || ext > 299) {
        e.set(-200, "Invalid argument");
        return;
    }
    Refused(Inst(cp).SetPcrInitial(static_cast<uint64_t>(base), static_cast<uint16_t>(ext)), e);
}
REMOTE_QUERY(pcrInitialQuery)
{
    r.replyInt64(static_cast<long long>(Inst(cp).Settings().m_pcrBase));
    r.replyInt(Inst(cp).Settings().m_pcrExt);
}

REMOTE_SET(timePacketModeSet)
{
    int v = 0;
    if (p.getEnum(0, v, e))
        Refused(Inst(cp).SetTimePacketMode(static_cast<TimePacketMode>(v)), e);
}
REMOTE_QUERY(timePacketModeQuery)
{
    r.replyEnum(TimePacketTokens(), static_cast<int>(Inst(cp).Settings().m_timePacketMode));
}

// ---- Run control ----

constexpr CodeText kStartRefusals[] = {
    {kNoDataFile, "File not selected"},
    {kRamBufferTooSmall, "File size too large for RAM mode"},
    {kSystemJustStarted, "Windows initialization in progress"},
    {kWrongMode, "Mode unmatch"},
};

// With RAM source the file, or failing that its start-to-stop range, must fit the RAM buffer.
bool FitsRamBuffer(const CInstrument& inst)
{
    const InstrumentSettings& s = inst.Settings();
    if (!s.m_ramSource)
        return true;
    uint64_t size = 0;
    inst.Engine().RamBufferData(size);
    struct stat st {};
    if (::stat(HostPath(inst.CurrentFile()).c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) <= size)
        return true;
    const uint64_t units = s.m_stopPos >= s.m_startPos ? s.m_stopPos - s.m_startPos + 1 : 1;
    const uint64_t unitBytes = s.m_positionUnit == PositionUnit::SuperFrames ? 78336
                               : s.m_positionUnit == PositionUnit::Bytes     ? 1
                                                                         : std::max(s.m_defaultPacketSize, 1);
    return units * unitBytes <= size;
}

// 0 when a start may be asked of the main window, else the refusal.
int StartRefusal(CInstrument& inst)
{
    if (int rc = inst.CheckSystemUptime(); rc < 0)
        return rc;
    switch (inst.SystemMode()) {
        case SystemMode::Record:
            return kWrongMode;
        case SystemMode::FileList:
            if (!inst.FileList().Ready())
                return kNoDataFile;
            return inst.FileListRecordStarted() ? kCaptureIsRunning : 0;
        default:
            if (inst.IsRecordMode())
                return kWrongMode;
            if (inst.CurrentFile().empty())
                return kNoDataFile;
            return FitsRamBuffer(inst) ? 0 : kRamBufferTooSmall;
    }
}

REMOTE_SET(startCommand)
{
    CInstrument& inst = Inst(cp);
    if (inst.RunState() == RunState::Playing)
        return;
    const int rc = StartRefusal(inst);
    if (rc == 0) {
        // What the start itself runs into reaches the error queue and the log as the run's error.
        inst.SendToMainWindow(RemoteRunMessage{RemoteRun::StartPlay}.ToMessage());
        return;
    }
    SetCodeError(rc, kStartRefusals, e);
}

REMOTE_SET(stopCommand)
{
    CInstrument& inst = Inst(cp);
    if (inst.SystemMode() == SystemMode::Play && inst.IsRecordMode()) {
        e.set(-200, "Invalid command");
        return;
    }
    if (inst.RunState() == RunState::Playing)
        inst.SendToMainWindow(RemoteRunMessage{RemoteRun::StopPlay}.ToMessage());
}

// ---- The table ----

const ParamPattern kString{"d", {stringFactory(1023)}};
const ParamPattern kNumber{"d", {numberFactory()}};
const ParamPattern kTwoNumbers{"Q2dd", {numberFactory(), numberFactory()}};
const ParamPattern kBool{"d", {boolFactory()}};
const ParamPattern kPacket{"A2dd", {enumFactory(NonTsToken()), numberFactory()}};
const ParamPattern kNoneOrNumber{"A2dd", {enumFactory(NoneToken()), numberFactory()}};
const ParamPattern kClockSource{"d", {enumFactory(ClockSourceTokens())}};
const ParamPattern kSync{"d", {enumFactory(SyncTokens())}};
const ParamPattern kSource{"d", {enumFactory(SourceTokens())}};
const ParamPattern kTimePacket{"d", {enumFactory(TimePacketTokens())}};

#define FLAG_BLOCK(name, field, setter)                                                                       \
    const ActionBlock name{0x5002A, &kBool, nullptr, OnMain<flagSet<&InstrumentSettings::field, &CInstrument::setter>>, \
                           OnMainQuery<flagQuery<&InstrumentSettings::field, &CInstrument::setter>>}
#define SIGNAL_BLOCK(name, on, value, setOn, setValue)                                                        \
    const ActionBlock name{0x5002A, &kNoneOrNumber, nullptr,                                                  \
                           OnMain<signalSet<&InstrumentSettings::on, &InstrumentSettings::value,               \
                                            &CInstrument::setOn, &CInstrument::setValue>>,                    \
                           OnMainQuery<signalQuery<&InstrumentSettings::on, &InstrumentSettings::value,        \
                                                   &CInstrument::setOn, &CInstrument::setValue>>}

const ActionBlock kLoadFile{0x5002A, &kString, nullptr, OnMain<loadFileSet>, OnMainQuery<loadFileQuery>};
const ActionBlock kStandard{0x50020, nullptr, nullptr, nullptr, OnMainQuery<standardQuery>};
const ActionBlock kPacketB{0x5002A, &kPacket, nullptr, OnMain<packetSet>, OnMainQuery<packetQuery>};
const ActionBlock kRate{0x5002A, &kNumber, nullptr, OnMain<rateSet>, OnMainQuery<rateQuery>};
const ActionBlock kRatio{0x3002A, &kTwoNumbers, nullptr, OnMain<ratioSet>, OnMainQuery<ratioQuery>};
const ActionBlock kDefaultRate{0x3002A, &kNumber, nullptr, OnMain<defaultRateSet>, OnMainQuery<defaultRateQuery>};
const ActionBlock kDefaultRatio{0x3002A, &kTwoNumbers, nullptr, OnMain<defaultRatioSet>,
                                OnMainQuery<defaultRatioQuery>};
const ActionBlock kClockSourceB{0x5002A, &kClockSource, nullptr, OnMain<clockSourceSet>, OnMainQuery<clockSourceQuery>};
const ActionBlock kEsRateFixed{0x5002A, &kBool, nullptr, OnMain<esRateFixedSet>,
                               OnMainQuery<flagQuery<&InstrumentSettings::m_esRateFixed, &CInstrument::SetEsRateFixed>>};
FLAG_BLOCK(kIsdbtConvert, m_isdbtConvert, SetIsdbtConvert);
const ActionBlock kUpdate{0x5002A, &kBool, nullptr, OnMain<updateSet>, OnMainQuery<updateQuery>};
const ActionBlock kSyncB{0x5002A, &kSync, nullptr, OnMain<syncSet>, OnMainQuery<syncQuery>};
SIGNAL_BLOCK(kPsync, m_psyncOn, m_psyncInterval, SetPsyncOn, SetPsyncInterval);
SIGNAL_BLOCK(kDvalid, m_dvalidOn, m_dvalidWidth, SetDvalidOn, SetDvalidWidth);
const ActionBlock kSourceB{0x5002A, &kSource, nullptr, OnMain<sourceSet>, OnMainQuery<sourceQuery>};
FLAG_BLOCK(kLoop, m_loop, SetLoop);
const ActionBlock kPositions{0x5002A, &kTwoNumbers, nullptr, OnMain<positionsSet>, OnMainQuery<positionsQuery>};
FLAG_BLOCK(kAutoPlay, m_autoPlay, SetAutoPlay);
FLAG_BLOCK(kSpiOutput, m_spiOutput, SetSpiOutput);
const ActionBlock kPcrInitial{0x5002A, &kTwoNumbers, nullptr, OnMain<pcrInitialSet>, OnMainQuery<pcrInitialQuery>};
const ActionBlock kTimePacketMode{0x5002A, &kTimePacket, nullptr, OnMain<timePacketModeSet>,
                                  OnMainQuery<timePacketModeQuery>};
const ActionBlock kStart{0x50008, nullptr, nullptr, OnMain<startCommand>, nullptr};
const ActionBlock kStop{0x50008, nullptr, nullptr, OnMain<stopCommand>, nullptr};

const CommandRow kPlayCommands[] = {
    {":PLAY:LOAD:FILE", &kLoadFile},
    {":PLAY:STANdard", &kStandard},
    {":PLAY:PACKet", &kPacketB},
    {":PLAY:CLOCk:RATE", &kRate},
    {":PLAY:CLOCk:RATE:RATIo", &kRatio},
    {":PLAY:CLOCk:DEFault:RATE", &kDefaultRate},
    {":PLAY:CLOCk:DEFault:RATE:RATIo", &kDefaultRatio},
    {":PLAY:CLOCk:SOURce", &kClockSourceB},
    {":PLAY:CLOCk:ESRAtefixed", &kEsRateFixed},
    {":PLAY:CLOCk:ISDBT:CONVert", &kIsdbtConvert},
    {":PLAY:UPDAte", &kUpdate},
    {":PLAY:SYNC", &kSyncB},
    {":PLAY:SYNC:PSYNc[:INTerval]", &kPsync},
    {":PLAY:SYNC:DVALid[:WIDTh]", &kDvalid},
    {":PLAY:SOURce", &kSourceB},
    {":PLAY:LOOP", &kLoop},
    {":PLAY:SSPOsition[:POSition]", &kPositions},
    {":PLAY:AUTOplay", &kAutoPlay},
    {":PLAY:SPIOutput", &kSpiOutput},
    {":PLAY:PCR:INITial", &kPcrInitial},
    {":PLAY:TIMEpacket:MODE", &kTimePacketMode},
    {":PLAY:STARt", &kStart},
    {":PLAY:STOP", &kStop},
};

} // namespace

std::span<const CommandRow> PlayCommandRows() { return kPlayCommands; }

} // namespace orbitrax
