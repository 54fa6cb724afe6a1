// The common commands of the instrument, the system table they form with the status commands, and the
// :SYSTem and :DISPlay commands.
#include <cstdio>

#include "orbitrax/KestrelSrc/cp.h"
#include "orbitrax/KestrelSrc/dtonodes.h"
#include "orbitrax/KestrelSrc/enumdto.h"
#include "orbitrax/KestrelSrc/iab.h"
#include "orbitrax/KestrelSrc/statuscmds.h"
#include "orbitrax/KestrelSrc/statushand.h"
#include "orbitrax/Remote/NetworkDriver/NetworkDriver.h"
#include "orbitrax/Remote/commands/CommandTables.h"
#include "orbitrax/Remote/commands/RemoteHost.h"
#include "orbitrax/Remote/commands/RemoteValues.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/Event.h"

namespace orbitrax {

using namespace kestrel;

namespace {

CInstrument& Inst(CommandProcessor& cp) { return HostOf(cp).instrument; }

// ---- Common commands ----

REMOTE_QUERY(idnQuery)
{
    const RemoteHost& host = HostOf(cp);
    // Without a version source both numbers stay 0, and the reply ends in "H00, C00".
    const BoardVersions v = host.mainBoardVersions ? host.mainBoardVersions() : BoardVersions{};
    char text[96];
    std::snprintf(text, sizeof text, "VELMORA, %s, V%s, H%02d, C%02d",
                  Inst(cp).OptionBoard() == OptionBoard::IsdbtModulator ? "ZM5100" : "ZR5000", "4.11", v.hardware,
                  v.code);
    r.replyArbAscii(text);
}

REMOTE_QUERY(optQuery) { r.replyInt(static_cast<int>(Inst(cp).OptionBoard())); }

// Shared by *RST and :SYSTem:PRESet. The main window does the reset, and a negative answer from it
// becomes the error.
void SystemPreset(CommandProcessor& cp, ErrorInfo& e)
{
    const intptr_t rc = Inst(cp).SendToMainWindow({WM_PRESET_RESET, 0, 0});
    if (rc < 0)
        e.set(-200, "Invalid command");
}

REMOTE_SET(rstCommand)
{
    SystemPreset(cp, e);
    // Runs whether or not the preset was refused, unlike presetCommand, which leaves the status
    // alone after an error.
    cp.status().clearStatus();
}

REMOTE_SET(nothingCommand) {}

// The record engine's trigger fires only while a recording runs (and waits for it); otherwise nothing.
REMOTE_SET(triggerCommand)
{
    if (Inst(cp).IsRecording())
        Inst(cp).RecordRun().Trigger();
}

// The reply is fixed and no test is run, so the handler needs nothing from the instrument and is
// entered in the table without OnMainQuery.
REMOTE_QUERY(tstQuery) { r.replyBool(true); }

// Play without loop (or a capture) running: the caller waits for its end, on the remote thread, so
// that the main thread goes on. A stop of the remote subsystem ends the wait.
bool RunToWaitFor(CommandProcessor& cp)
{
    // Starts as false because the block below does not run when the main window has gone; opcQuery
    // then stops waiting instead of looping for ever. The error of that case is dropped, since
    // *OPC? still has to answer.
    bool wait = false;
    ErrorInfo ignored;
    HostOf(cp).RunOnMain(
        [&] {
            const CInstrument& inst = Inst(cp);
            const RunState state = inst.RunState();
            // A loop run goes on until it is stopped: there is nothing to wait for.
            wait = !inst.IsFileListMode() &&
                   ((state == RunState::Playing && !inst.Settings().m_loop) || state == RunState::Capturing);
        },
        ignored);
    return wait;
}

REMOTE_QUERY(opcQuery)
{
    const RemoteHost& host = HostOf(cp);
    // Each round asks the main thread again and then waits for a limited time only, so a halt, or
    // a run that ended between the question and the wait, is noticed in the next round.
    while (!host.Halted() && RunToWaitFor(cp))
        Inst(cp).RunDone().Wait(200);
    // Also sent when a halt ended the wait, so this reply alone does not prove that the run
    // finished.
    r.replyBool(true);
}

// ---- :SYSTem ----

REMOTE_SET(klockSet)
{
    bool on = false;
    if (!p.getBool(0, on, e))
        return;
    // The state is stored before the window is told, so whatever the window reads while handling
    // the message is already the new value.
    Inst(cp).SetRemoteLockout(on);
    Inst(cp).SendToMainWindow({WM_REMOTE_LOCKOUT, on ? 1u : 0u, 0});
}
REMOTE_QUERY(klockQuery) { r.replyBool(Inst(cp).RemoteLockout()); }

REMOTE_SET(modeSet)
{
    int mode = 0;
    if (!p.getEnum(0, mode, e))
        return;
    CInstrument& inst = Inst(cp);
    const SystemMode want = mode == 1 ? SystemMode::Record : SystemMode::Play;
    // Asking for the mode that is already set is success and sends no message.
    if (inst.SystemMode() == want)
        return;
    if (inst.IsFileListMode()) {
        // Out of loop-record mode first, unless a loop run goes on.
        if (inst.FileListRunning()) {
            e.set(-200, "Invalid argument");
            return;
        }
        inst.LeaveFileListMode();
        // Leaving loop-record mode may already bring back the wanted mode, so it is compared again
        // before a switch is sent.
        if (inst.SystemMode() == want)
            return;
    }
    // A recording blocks the way to Play and a playback blocks the way to Record; the run has to
    // be stopped first, as nothing is stopped here.
    if ((want == SystemMode::Play && inst.IsRecording()) ||
        (want == SystemMode::Record && inst.RunState() == RunState::Playing)) {
        e.set(-200, "Invalid argument");
        return;
    }
    inst.SendToMainWindow(CommandMessage(want == SystemMode::Play ? kCmdPlayMode : kCmdRecordMode));
}
REMOTE_QUERY(modeQuery) { r.replyEnum(SystemModeTokens(), static_cast<int>(Inst(cp).SystemMode())); }

REMOTE_QUERY(optionsQuery)
{
    const OptionBoard board = Inst(cp).OptionBoard();
    // The numbering differs from *OPT?, which sends the board's enumeration value as it is: here
    // the ISDB-T modulator is reported as 0 and the SMPTE 310M board as 6.
    int type = static_cast<int>(board);
    if (board == OptionBoard::IsdbtModulator)
        type = 0;
    else if (board == OptionBoard::Smpte310m)
        type = 6;
    r.replyInt(type);
    int values[5] = {0, 0, 0, 0, 0};
    // With no board, or no source for its versions, the type is followed by two zeros. Otherwise
    // the source says how many values it filled: 3 gives a reply of four numbers in all.
    int count = 2;
    if (board != OptionBoard::None && HostOf(cp).optionVersions)
        count = HostOf(cp).optionVersions(values);
    // The second limit is the size of the array, so a larger count cannot read past its end.
    for (int i = 0; i < count && i < 5; ++i)
        r.replyInt(values[i]);
}

REMOTE_SET(presetCommand)
{
    SystemPreset(cp, e);
    if (!e.isSet())
        cp.status().preset();
}

// The current TS file is analysed again with the new standard or number format.
void ReloadCurrentFile(CInstrument& inst)
{
    // A copy is taken because the message carries its address: the name must not change while the
    // window opens the file and the instrument's own current file may be replaced.
    const std::string file = inst.CurrentFile();
    if (!file.empty())
        inst.SendToMainWindow(PathMessage{WM_REMOTE_OPEN_FILE, &file}.ToMessage());
}

REMOTE_SET(standardSet)
{
    int v = 0;
    if (!p.getEnum(0, v, e))
        return;
    // The tokens MPEG 0 to ATSC 3 are cast directly, so they must match the StreamType values. The
    // file is loaded again only after the instrument has accepted the standard.
    if (Inst(cp).SetStandard(static_cast<ts::StreamType>(v)) < 0) {
        e.set(-200, "Invalid argument");
        return;
    }
    ReloadCurrentFile(Inst(cp));
}
REMOTE_QUERY(standardQuery) { r.replyEnum(TableStandardTokens(), static_cast<int>(Inst(cp).Settings().m_standard)); }

// The run state goes out as its bare enumeration value, so renumbering RunState would change what
// clients receive.
REMOTE_QUERY(statusQuery) { r.replyInt(static_cast<int>(Inst(cp).RunState())); }

REMOTE_SET(portSet)
{
    int32_t port = 0;
    if (!p.getInt(0, port, e))
        return;
    // Both limits are accepted themselves: 1024 and 65535 pass, 1023 and 65536 are refused.
    if (port < 1024 || port > 65535) {
        e.set(-200, "Invalid port number");
        return;
    }
    // The settings are read, changed in one field and written back whole, so a new port keeps the
    // terminators; the terminator setters work the same way.
    RemoteSocketSettings s = Inst(cp).RemoteSocket();
    s.port = port;
    Inst(cp).SetRemoteSocket(s);
    // Posted and not sent: this handler runs on the main thread while the remote thread waits for
    // it, so it has to finish before the window takes up the restart.
    Inst(cp).PostToMainWindow(RemoteNotifyMessage{RemoteNotify::Restart, 0}.ToMessage());
}
REMOTE_QUERY(portQuery) { r.replyInt(Inst(cp).RemoteSocket().port); }

REMOTE_SET(txTermSet)
{
    int v = 0;
    if (!p.getEnum(0, v, e))
        return;
    RemoteSocketSettings s = Inst(cp).RemoteSocket();
    s.txTerm = v;
    Inst(cp).SetRemoteSocket(s);
    // The transport may be null, in which case the new terminator is only stored.
    if (NetworkDriver* t = HostOf(cp).transport)
        t->SetTxTerm(v);
}
REMOTE_QUERY(txTermQuery) { r.replyEnum(TxTermTokens(), Inst(cp).RemoteSocket().txTerm); }

REMOTE_SET(rxTermSet)
{
    int v = 0;
    if (!p.getEnum(0, v, e))
        return;
    RemoteSocketSettings s = Inst(cp).RemoteSocket();
    s.rxTerm = v;
    Inst(cp).SetRemoteSocket(s);
    if (NetworkDriver* t = HostOf(cp).transport)
        t->SetRxTerm(v);
}
REMOTE_QUERY(rxTermQuery) { r.replyEnum(RxTermTokens(), Inst(cp).RemoteSocket().rxTerm); }

// ---- :DISPlay ----

REMOTE_SET(formatSet)
{
    int v = 0;
    if (!p.getEnum(0, v, e))
        return;
    // A refused format leaves before the reload, so the file is not analysed again for nothing.
    if (Inst(cp).SetNumeric(static_cast<analysis::NumericFormat>(v)) < 0) {
        e.set(-200, "Invalid argument");
        return;
    }
    ReloadCurrentFile(Inst(cp));
}
REMOTE_QUERY(formatQuery) { r.replyEnum(NumericTokens(), static_cast<int>(Inst(cp).Settings().m_numeric)); }

const ParamPattern kBool{"d", {boolFactory()}};
const ParamPattern kNumber{"d", {numberFactory()}};
const ParamPattern kMode{"d", {enumFactory(SystemModeTokens())}};
const ParamPattern kStandard{"d", {enumFactory(TableStandardTokens())}};
const ParamPattern kTxTerm{"d", {enumFactory(TxTermTokens())}};
const ParamPattern kRxTerm{"d", {enumFactory(RxTermTokens())}};
const ParamPattern kFormat{"d", {enumFactory(NumericTokens())}};

// ---- System table ----
const ActionBlock kIdn{0x50020, nullptr, nullptr, nullptr, OnMainQuery<idnQuery>};
const ActionBlock kOpt{0x50020, nullptr, nullptr, nullptr, OnMainQuery<optQuery>};
const ActionBlock kRst{0x50008, nullptr, nullptr, OnMain<rstCommand>, nullptr};
const ActionBlock kTrg{0x50008, nullptr, nullptr, OnMain<triggerCommand>, nullptr};
const ActionBlock kTst{0x50020, nullptr, nullptr, nullptr, tstQuery};
const ActionBlock kWai{0x50008, nullptr, nullptr, nothingCommand, nullptr};
// The query is not wrapped because it waits: on the main thread it would hold up the very run
// whose end it is waiting for. It visits that thread briefly in each round instead.
const ActionBlock kOpc{0x30028, nullptr, nullptr, opcCommand, opcQuery};
// The whole learn string is read in one visit to the main thread: each setting's query then runs there
// directly instead of waiting for a window message of its own.
const ActionBlock kLrn{0x50020, nullptr, nullptr, nullptr, OnMainQuery<learnQuery>};
// The status handlers from here to kStatPreset are entered without a wrapper and run on the thread
// that processes the command. One that came to use the instrument would need OnMain or
// OnMainQuery.
const ActionBlock kCls{0x50008, nullptr, nullptr, clsCommand, nullptr};
const ActionBlock kEse{0x3002A, &kNumber, nullptr, eseCommand, eseQuery};
const ActionBlock kEsr{0x50020, nullptr, nullptr, nullptr, esrQuery};
const ActionBlock kSre{0x3002A, &kNumber, nullptr, sreCommand, sreQuery};
const ActionBlock kStb{0x50020, nullptr, nullptr, nullptr, stbQuery};
const ActionBlock kErr{0x50020, nullptr, nullptr, nullptr, errorNextQuery};
const ActionBlock kStatPreset{0x50008, nullptr, nullptr, statusPresetCommand, nullptr};

// A part in square brackets may be left out, so the error queue is read with or without :NEXT.
const CommandRow kSystemTable[] = {
    {"*CLS", &kCls}, {"*ESE", &kEse}, {"*ESR", &kEsr}, {"*IDN", &kIdn}, {"*LRN", &kLrn},
    {"*OPC", &kOpc}, {"*OPT", &kOpt}, {"*RST", &kRst}, {"*SRE", &kSre}, {"*STB", &kStb},
    {"*TRG", &kTrg}, {"*TST", &kTst}, {"*WAI", &kWai}, {":SYSTem:ERRor[:NEXT]", &kErr},
    {":STATus:PRESet", &kStatPreset},
};

// ---- :SYSTem and :DISPlay ----
const ActionBlock kKlock{0x5002A, &kBool, nullptr, OnMain<klockSet>, OnMainQuery<klockQuery>};
// The trailing underscore keeps the block apart from the parameter pattern it points to, here
// kMode.
const ActionBlock kMode_{0x5002A, &kMode, nullptr, OnMain<modeSet>, OnMainQuery<modeQuery>};
const ActionBlock kOptions{0x50020, nullptr, nullptr, nullptr, OnMainQuery<optionsQuery>};
const ActionBlock kPreset{0x50008, nullptr, nullptr, OnMain<presetCommand>, nullptr};
const ActionBlock kStandard_{0x5002A, &kStandard, nullptr, OnMain<standardSet>, OnMainQuery<standardQuery>};
const ActionBlock kStatus{0x50020, nullptr, nullptr, nullptr, OnMainQuery<statusQuery>};
const ActionBlock kPort{0x3002A, &kNumber, nullptr, OnMain<portSet>, OnMainQuery<portQuery>};
const ActionBlock kTx{0x3002A, &kTxTerm, nullptr, OnMain<txTermSet>, OnMainQuery<txTermQuery>};
const ActionBlock kRx{0x3002A, &kRxTerm, nullptr, OnMain<rxTermSet>, OnMainQuery<rxTermQuery>};
const ActionBlock kFormat_{0x5002A, &kFormat, nullptr, OnMain<formatSet>, OnMainQuery<formatQuery>};

const CommandRow kSystemCommands[] = {
    {":SYSTem:KLOCk[:STATe]", &kKlock},
    {":SYSTem:MODE", &kMode_},
    {":SYSTem:OPTions", &kOptions},
    {":SYSTem:PRESet", &kPreset},
    {":SYSTem:STANdard", &kStandard_},
    {":SYSTem:STATus", &kStatus},
    {":SYSTem:COMMunicate:SOCKet:PORT", &kPort},
    {":SYSTem:COMMunicate:SOCKet:TXTERM", &kTx},
    {":SYSTem:COMMunicate:SOCKet:RXTERM", &kRx},
    {":DISPlay:VIEW:FORMat", &kFormat_},
};

} // namespace

// Both functions return views of constant arrays that last as long as the program; the two tables
// are handed out separately so that the caller can load each on its own.
std::span<const CommandRow> SystemTableRows() { return kSystemTable; }
std::span<const CommandRow> SystemCommandRows() { return kSystemCommands; }

} // namespace orbitrax
