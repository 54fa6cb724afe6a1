// The :RECord commands: the record file and its store mode, the record source, the target (medium, size
// or time, trigger position, without limit, D-valid), the external start/stop input, what the input is,
// and the run control of the input monitor and of captures. While a capture (or a loop recording) runs,
// the set form of every setting is refused with "Recording in progress" and leaves it as it was.
//
// The option interfaces' own record commands (:RECord:ASI, :RECord:UNIVersal, ...) belong to the
// option command sets, loaded after the instrument table for the board that is fitted.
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

CInstrument& Inst(CommandProcessor& cp) {
    return HostOf(cp).instrument;
}

// Sets the error itself when it returns true. Handlers test it after reading the parameter, so a
// malformed parameter reports its own error and not this one.
bool Busy(CommandProcessor& cp, ErrorInfo& e) {
    if (!Inst(cp).RecordBusy()) return false;
    e.set(-200, "Recording in progress");
    return true;
}

// ---- Record file and store mode ----

REMOTE_SET(storeFileSet) {
    std::string name;
    // The order decides the answer: a bad parameter first, then a running recording, and last an
    // empty name, which is ignored here without an error of its own.
    if (!p.getText(0, name, e) || Busy(cp, e) || name.empty()) return;
    std::string path;
    if (!ResolveRemotePath(Inst(cp), name, false, path)) {
        e.set(-200, "Invalid argument");
        return;
    }
    // The message carries the address of the local path, so it has to be sent and finished before
    // this handler returns; a posted message would arrive with a dangling pointer.
    Inst(cp).SendToMainWindow(PathMessage{WM_REMOTE_RECORD_FILE, &path}.ToMessage());
}
REMOTE_QUERY(storeFileQuery) {
    r.replyString(Inst(cp).RecordRun().CurrentRecordFile());
}

REMOTE_SET(storeModeSet) {
    int v = 0;
    // Value 1 is the OVERwrite token and 0 is NEWfile, so the comparison turns the token into the
    // flag.
    if (p.getEnum(0, v, e) && !Busy(cp, e)) Refused(Inst(cp).SetOverwrite(v == 1), e);
}
REMOTE_QUERY(storeModeQuery) {
    r.replyEnum(StoreModeTokens(), Inst(cp).Settings().m_overwrite ? 1 : 0);
}

// ---- Record source ----

constexpr int kSourceSpi = 0, kSourceStandard = 10000, kSourceOption = 10001;

// The option board's token: its number, with the ISDB-T modulator's input named ASI.
int OptionToken(OptionBoard board) {
    return board == OptionBoard::IsdbtModulator ? 1 : static_cast<int>(board);
}

REMOTE_SET(sourceSet) {
    int v = 0;
    if (!p.getEnum(0, v, e) || Busy(cp, e)) return;
    CInstrument& inst = Inst(cp);
    const OptionBoard board = inst.OptionBoard();
    const bool spi = v == kSourceSpi || v == kSourceStandard;
    // With the ISDB-T modulator fitted, ASI (1) and OPTion (10001) pass while UNIVersal (2) is
    // refused. With no board, only SPI (0) and STANdard (10000) get through, since those set spi.
    if (!spi && (board == OptionBoard::None || (v != kSourceOption && v != OptionToken(board)))) {
        e.set(-200, "Invalid argument");
        return;
    }
    Refused(inst.SetRecordFromSpi(spi), e);
}
REMOTE_QUERY(sourceQuery) {
    const CInstrument& inst = Inst(cp);
    const bool spi = inst.Settings().m_recordFromSpi || inst.OptionBoard() == OptionBoard::None;
    // The generic names are accepted but not sent back: after STANdard the reply is SPI, and after
    // OPTion it is the token of the fitted board. Without a board the reply is SPI whatever the
    // stored flag says.
    r.replyEnum(RecordSourceTokens(), spi ? kSourceSpi : OptionToken(inst.OptionBoard()));
}

// ---- Target ----

void RecomputeIfUnlimited(CInstrument& inst) {
    // Called after a change of medium or trigger position. With a limited target nothing is
    // recomputed here, so the size and time that were set are not touched by this step.
    if (inst.Settings().m_unlimited) inst.RecordRun().RecomputeTarget();
}

REMOTE_SET(targetTypeSet) {
    int v = 0;
    if (!p.getEnum(0, v, e) || Busy(cp, e)) return;
    // Value 3 is the RAM token and 4 is DISK. The recompute follows only an accepted change,
    // because it has to work from the new medium.
    if (!Refused(Inst(cp).SetRamSource(v == 3), e)) RecomputeIfUnlimited(Inst(cp));
}
REMOTE_QUERY(targetTypeQuery) {
    r.replyEnum(SourceTokens(), Inst(cp).Settings().m_ramSource ? 3 : 4);
}

REMOTE_SET(targetTimeSet) {
    std::string text;
    if (!p.getText(0, text, e) || Busy(cp, e)) return;
    int64_t seconds = 0;
    // Text that does not parse is "Invalid format", whereas a time that parses but is turned down
    // by the record run is "Out of range".
    if (!ParseHms(text, seconds)) {
        e.set(-200, "Invalid format");
        return;
    }
    Refused(Inst(cp).RecordRun().SetTargetTime(seconds), e, "Out of range");
}
REMOTE_QUERY(targetTimeQuery) {
    r.replyString(HmsText(Inst(cp).Settings().m_recordSeconds));
}

REMOTE_SET(targetSizeSet) {
    int64_t mb = 0;
    if (p.getInt64(0, mb, e) && !Busy(cp, e))
        Refused(Inst(cp).RecordRun().SetTargetSize(mb), e, "Out of range");
}
REMOTE_QUERY(targetSizeQuery) {
    r.replyInt64(Inst(cp).Settings().m_recordSizeMB);
}

REMOTE_SET(triggerSet) {
    int32_t percent = 0;
    if (!p.getInt(0, percent, e) || Busy(cp, e)) return;
    // The range test comes first, so SetTriggerPercent sees only 0 to 100, both ends included. A
    // refusal by the instrument itself ends in the same error text.
    if (percent < 0 || percent > 100 || Refused(Inst(cp).SetTriggerPercent(percent), e)) {
        e.set(-200, "Invalid argument");
        return;
    }
    RecomputeIfUnlimited(Inst(cp));
}
REMOTE_QUERY(triggerQuery) {
    r.replyInt(Inst(cp).Settings().m_triggerPercent);
}

REMOTE_SET(unlimitedSet) {
    bool on = false;
    if (!p.getBool(0, on, e) || Busy(cp, e) || Refused(Inst(cp).SetUnlimited(on), e)) return;
    // Runs for on and off alike, unlike RecomputeIfUnlimited, because the target also has to be
    // worked out again when the limit comes back.
    Inst(cp).RecordRun().RecomputeTarget();
}
REMOTE_QUERY(unlimitedQuery) {
    r.replyBool(Inst(cp).Settings().m_unlimited);
}

// The standard input takes every byte on request; of the option inputs only the parallel and serial ones
// (universal, BNC serial, DHEI) have a D-valid line to ignore.
bool IgnoreDvalidPossible(const CInstrument& inst) {
    const OptionBoard board = inst.OptionBoard();
    return inst.Settings().m_recordFromSpi || board == OptionBoard::None || board == OptionBoard::UnivIf ||
           board == OptionBoard::BncIf || board == OptionBoard::Dhei;
}

REMOTE_SET(ignoreDvalidSet) {
    bool on = false;
    if (!p.getBool(0, on, e) || Busy(cp, e)) return;
    // Only switching on depends on the source; switching off is passed on for every input.
    if (on && !IgnoreDvalidPossible(Inst(cp))) {
        e.set(-200, "Invalid argument for the Record Source");
        return;
    }
    Refused(Inst(cp).SetIgnoreDvalid(on), e);
}
REMOTE_QUERY(ignoreDvalidQuery) {
    // The stored flag is masked by the source: a flag that is still set reads as off while an
    // input without a D-valid line is selected, and reads as on again once the source allows it.
    r.replyBool(IgnoreDvalidPossible(Inst(cp)) && Inst(cp).Settings().m_ignoreDvalid);
}

REMOTE_SET(externalSet) {
    int v = 0;
    // The token value is cast straight to the enumeration, so OFF 0, RISE 1 and FALL 2 must stay
    // equal to the TriggerEdge values; the query relies on the same match.
    if (p.getEnum(0, v, e) && !Busy(cp, e))
        Refused(Inst(cp).SetExternalStartStop(static_cast<TriggerEdge>(v)), e);
}
REMOTE_QUERY(externalQuery) {
    r.replyEnum(ExternalStartTokens(), static_cast<int>(Inst(cp).Settings().m_externalStartStop));
}

// ---- The input ----

// What the monitor last found; the status timer's copy until it has found anything.
ts::StreamType IncomingStandard(const CInstrument& inst) {
    // The facts are copied once, so the synced flag and the type that are tested together come
    // from the same reading.
    const InputFacts facts = inst.Engine().InputFacts();
    return inst.IsRunThreadRunning() && facts.synced ? facts.type : inst.RecordStreamType();
}

REMOTE_QUERY(standardQuery) {
    // Only Play mode is refused; loop-record mode is answered like Record mode.
    if (Inst(cp).SystemMode() == SystemMode::Play) {
        e.set(-200, "Invalid command");
        return;
    }
    r.replyEnum(StreamStandardTokens(), static_cast<int>(IncomingStandard(Inst(cp))));
}

REMOTE_QUERY(rateQuery) {
    const CInstrument& inst = Inst(cp);
    // Outside Record mode, and for a partial TS, the reply is 0.0 and not an error. Otherwise the
    // measured value is divided by a million, so 38000000 is sent as 38.0.
    const bool measured =
        inst.SystemMode() == SystemMode::Record && IncomingStandard(inst) != ts::StreamType::PartialTs;
    r.replyReal(measured ? static_cast<double>(inst.Engine().MeasuredInputRate()) / 1e6 : 0.0);
}

REMOTE_QUERY(packetQuery) {
    const CInstrument& inst = Inst(cp);
    // A partial TS is answered with a fixed 192 before the monitor is looked at, so this also
    // holds when the type is only the status timer's copy.
    if (IncomingStandard(inst) == ts::StreamType::PartialTs) {
        r.replyInt(192);
        return;
    }
    const InputFacts facts = inst.Engine().InputFacts();
    // A client must expect two kinds of reply: a number once the monitor has synced and found a
    // size above 0, else the word NONTs.
    if (inst.IsRunThreadRunning() && facts.synced && facts.packetSize > 0)
        r.replyInt(static_cast<int>(facts.packetSize));
    else
        r.replyEnum(NonTsToken(), 0);
}

// ---- Run control ----

REMOTE_SET(acquireStartCommand) {
    CInstrument& inst = Inst(cp);
    if (inst.SystemMode() != SystemMode::Record) {
        e.set(-200, "Invalid command");
        return;
    }
    // A monitor that already runs counts as success, and the mode switch is not sent a second
    // time.
    if (inst.IsRunThreadRunning()) return;
    // The Record-mode switch starts the monitor, its status timer and the window's part.
    if (inst.SendToMainWindow(CommandMessage(kCmdRecordMode)) < 0 || !inst.IsRunThreadRunning())
        e.set(-200, "Invalid command");
}

// Runs on the remote thread: the stop on the main thread, then a pause for the input to settle.
REMOTE_SET(acquireStopCommand) {
    bool stopped = false;
    HostOf(cp).RunOnMain(
        [&] {
            CInstrument& inst = Inst(cp);
            if (!inst.IsRecordMode() || inst.IsRecording()) {
                e.set(-200, "Invalid command");
                return;
            }
            // A monitor that is not running is no error, but stopped stays false, so the pause
            // below is skipped. The same happens when the main window has gone and this block is
            // not run at all.
            if (!inst.IsRunThreadRunning()) return;
            inst.RecordRun().StopMonitor();
            stopped = true;
        },
        e);
    if (stopped) Inst(cp).Sleep(500);
}

// Codes without an entry, such as kInstrumentRefused from the loop recording, get the "Invalid
// command" text of SetCodeError.
constexpr CodeText kStartRefusals[] = {
    {kRamBufferTooSmall, "Capture size is too large for RAM mode"},
    {kSystemJustStarted, "Windows initialization in progress"},
    {kWrongMode, "Mode unmatch"},
};

// 0 when the capture was handed to the main window (or one runs already), else the refusal.
int StartCapture(CInstrument& inst) {
    if (!inst.IsRecordMode()) return kWrongMode;
    if (inst.IsRecording()) return 0;
    if (int rc = inst.CheckSystemUptime(); rc < 0) return rc;
    if (inst.Settings().m_ramSource) {
        uint64_t size = 0;
        inst.Engine().RamBufferData(size);
        // The product is formed in 64 bits, since 4096 MB is already 4294967296 bytes, one more
        // than 32 bits can hold. A capture exactly as large as the buffer is accepted.
        if (static_cast<uint64_t>(inst.Settings().m_recordSizeMB) * 1048576 > size) return kRamBufferTooSmall;
    }
    // What the start itself runs into reaches the error queue and the log as the run's error.
    inst.SendToMainWindow(RemoteRunMessage{RemoteRun::StartCapture}.ToMessage());
    return 0;
}

// A loop recording that already runs is success. The uptime check comes before the state of the
// list, so its own text wins over the general refusal.
int StartLoopRecording(CInstrument& inst) {
    if (inst.FileListRecordStarted()) return 0;
    if (int rc = inst.CheckSystemUptime(); rc < 0) return rc;
    if (!inst.FileList().Ready() || inst.RunState() == RunState::Playing) return kInstrumentRefused;
    // The code goes back unchanged, and startCommand takes only 0 as success; any other value,
    // positive ones too, becomes an error.
    return inst.StartFileListRecord();
}

REMOTE_SET(startCommand) {
    CInstrument& inst = Inst(cp);
    const SystemMode mode = inst.SystemMode();
    const int rc = mode == SystemMode::Play     ? kWrongMode
                   : mode == SystemMode::Record ? StartCapture(inst)
                                                : StartLoopRecording(inst);
    if (rc == 0) return;
    SetCodeError(rc, kStartRefusals, e);
}

REMOTE_SET(stopCommand) {
    CInstrument& inst = Inst(cp);
    const SystemMode mode = inst.SystemMode();
    // In Record mode the instrument must also report IsRecordMode, otherwise the stop is refused.
    // Past this test, a stop with no capture running does nothing and sets no error.
    if (mode == SystemMode::Play || (mode == SystemMode::Record && !inst.IsRecordMode())) {
        e.set(-200, "Invalid command");
        return;
    }
    // The handler runs through OnMain, so the wait for the recording thread takes place on the
    // main thread. A capture is stopped by message instead.
    if (mode == SystemMode::FileList)
        inst.StopFileListRecord();  // waits for the thread
    else if (inst.IsRecording())
        inst.SendToMainWindow(RemoteRunMessage{RemoteRun::StopCapture}.ToMessage());
}

// ---- The table ----

const ParamPattern kString{"d", {stringFactory(1023)}};
const ParamPattern kNumber{"d", {numberFactory()}};
const ParamPattern kBool{"d", {boolFactory()}};
// The enumeration patterns use the same token lists as the queries' replies, so a list changed in
// one place changes both directions.
const ParamPattern kStoreMode{"d", {enumFactory(StoreModeTokens())}};
const ParamPattern kRecordSource{"d", {enumFactory(RecordSourceTokens())}};
const ParamPattern kSource{"d", {enumFactory(SourceTokens())}};
const ParamPattern kExternal{"d", {enumFactory(ExternalStartTokens())}};

// The last two slots hold the set and the query handler, wrapped because both touch the
// instrument. A new handler that does so needs the same wrapping.
const ActionBlock kStoreFile{0x5002A, &kString, nullptr, OnMain<storeFileSet>, OnMainQuery<storeFileQuery>};
const ActionBlock kStoreModeB{0x5002A, &kStoreMode, nullptr, OnMain<storeModeSet>,
                              OnMainQuery<storeModeQuery>};
const ActionBlock kSourceB{0x5002A, &kRecordSource, nullptr, OnMain<sourceSet>, OnMainQuery<sourceQuery>};
const ActionBlock kTargetType{0x5002A, &kSource, nullptr, OnMain<targetTypeSet>,
                              OnMainQuery<targetTypeQuery>};
const ActionBlock kTargetTime{0x5002A, &kString, nullptr, OnMain<targetTimeSet>,
                              OnMainQuery<targetTimeQuery>};
const ActionBlock kTargetSize{0x5002A, &kNumber, nullptr, OnMain<targetSizeSet>,
                              OnMainQuery<targetSizeQuery>};
const ActionBlock kTrigger{0x5002A, &kNumber, nullptr, OnMain<triggerSet>, OnMainQuery<triggerQuery>};
const ActionBlock kUnlimited{0x5002A, &kBool, nullptr, OnMain<unlimitedSet>, OnMainQuery<unlimitedQuery>};
const ActionBlock kIgnoreDvalid{0x5002A, &kBool, nullptr, OnMain<ignoreDvalidSet>,
                                OnMainQuery<ignoreDvalidQuery>};
const ActionBlock kExternalB{0x5002A, &kExternal, nullptr, OnMain<externalSet>, OnMainQuery<externalQuery>};
// No parameter pattern and no set handler: this row and the next two can only be queried.
const ActionBlock kStandard{0x50020, nullptr, nullptr, nullptr, OnMainQuery<standardQuery>};
const ActionBlock kRate{0x50020, nullptr, nullptr, nullptr, OnMainQuery<rateQuery>};
const ActionBlock kPacket{0x50020, nullptr, nullptr, nullptr, OnMainQuery<packetQuery>};
const ActionBlock kAcquireStart{0x50008, nullptr, nullptr, OnMain<acquireStartCommand>, nullptr};
// Left unwrapped on purpose of the pause: the handler makes its own visit to the main thread, and
// OnMain would hold that thread for the 500 of the sleep as well.
const ActionBlock kAcquireStop{0x50008, nullptr, nullptr, acquireStopCommand, nullptr};
const ActionBlock kStart{0x50008, nullptr, nullptr, OnMain<startCommand>, nullptr};
const ActionBlock kStop{0x50008, nullptr, nullptr, OnMain<stopCommand>, nullptr};

const CommandRow kRecordCommands[] = {
    {":RECord:STORe:FILE", &kStoreFile},
    {":RECord:STORe:MODE", &kStoreModeB},
    {":RECord:SOURce", &kSourceB},
    {":RECord:TARGet:TYPE", &kTargetType},
    {":RECord:TARGet:TIME", &kTargetTime},
    {":RECord:TARGet:SIZE", &kTargetSize},
    {":RECord:TARGet:TRIGger:POSition", &kTrigger},
    {":RECord:TARGet:UNLImit", &kUnlimited},
    {":RECord:TARGet:IGNOredvalid", &kIgnoreDvalid},
    {":RECord:EXTernal", &kExternalB},
    {":RECord:STANdard", &kStandard},
    {":RECord:CLOCk:RATE", &kRate},
    {":RECord:PACKet", &kPacket},
    {":RECord:ACQuire:STARt", &kAcquireStart},
    {":RECord:ACQuire:STOP", &kAcquireStop},
    {":RECord:STARt", &kStart},
    {":RECord:STOP", &kStop},
};

}  // namespace

// The span only views the constant array, which lives as long as the program, so the caller owns
// nothing.
std::span<const CommandRow> RecordCommandRows() {
    return kRecordCommands;
}

}  // namespace orbitrax
