// The :LOOPrecord commands: loop-record mode, the list of files it records into and plays from, where a
// loop recording and a loop play start in it and where they are, and the log of remote errors. The list
// and the mode are run-time state, not the instrument's settings: none of these is in *LRN?.
//
// Every file name stays inside the drive map, as the other commands' names do.
#include <cstdio>

#include "orbitrax/KestrelSrc/dtonodes.h"
#include "orbitrax/KestrelSrc/iab.h"
#include "orbitrax/Remote/commands/CommandTables.h"
#include "orbitrax/Remote/commands/RemoteHost.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/WindowMessages.h"

namespace orbitrax {

using namespace kestrel;

namespace {

CInstrument& Inst(CommandProcessor& cp) {
    return HostOf(cp).instrument;
}
CFileListRecorder& List(CommandProcessor& cp) {
    return HostOf(cp).instrument.FileList();
}

constexpr char kRunning[] = "play or record in progress";

// ---- Mode and log ----

REMOTE_SET(modeSet) {
    bool on = false;
    if (!p.getBool(0, on, e)) return;
    if (!on) {
        Inst(cp).LeaveFileListMode();  // a loop run going on is stopped
        return;
    }
    if (Inst(cp).EnterFileListMode() < 0) e.set(-200, kRunning);
}
REMOTE_QUERY(modeQuery) {
    r.replyBool(Inst(cp).IsFileListMode());
}

// Kept for the instrument's scripts; logging is always on.
REMOTE_SET(logModeSet) {
    bool on = false;
    p.getBool(0, on, e);
}
REMOTE_QUERY(logModeQuery) {}

REMOTE_SET(logFileSet) {
    std::string name;
    if (!p.getText(0, name, e)) return;
    std::string path;
    std::FILE* f = nullptr;
    if (!ResolveRemotePath(Inst(cp), name, false, path) || !(f = std::fopen(HostPath(path).c_str(), "a"))) {
        e.set(-200, "File not open");
        return;
    }
    std::fclose(f);
    List(cp).SetLogPath(path);
}
REMOTE_QUERY(logFileQuery) {
    r.replyString(List(cp).LogPath());
}

// ---- The list ----

// The pairs of (name, MiB) as entries, or false with the refusal set; nothing is changed here.
bool ReadList(CommandProcessor& cp, DtoList& p, ErrorInfo& e, std::vector<CFileListRecorder::Entry>& out) {
    // A name without its size would be dropped without a word: the list is refused instead.
    if (p.size() % 2 != 0) {
        e.set(-200, "Missing parameter");
        return false;
    }
    const size_t count = p.size() / 2;
    if (count > CFileListRecorder::kMaxEntries) {
        e.set(-200, "Out of range");
        return false;
    }
    if (Inst(cp).FileListRunning()) {
        e.set(-200, kRunning);
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        std::string name;
        int64_t mb = 0;
        if (!p.getText(2 * i, name, e) || !p.getInt64(2 * i + 1, mb, e)) return false;
        CFileListRecorder::Entry entry;
        if (name.empty() || mb < 1 || mb > INT32_MAX ||
            !ResolveRemotePath(Inst(cp), name, false, entry.path)) {
            e.set(-200, "Can not set");
            return false;
        }
        entry.size = static_cast<uint64_t>(mb);
        out.push_back(std::move(entry));
    }
    return true;
}

REMOTE_SET(recordListSet) {
    std::vector<CFileListRecorder::Entry> files;
    if (ReadList(cp, p, e, files) && List(cp).SetFiles(std::move(files)) < 0) e.set(-200, "Can not set");
}

// The list's first file becomes the data file: a file-list play takes its card set-up from it.
REMOTE_SET(playListSet) {
    std::vector<CFileListRecorder::Entry> files;
    if (!ReadList(cp, p, e, files)) return;
    if (files.empty()) {
        List(cp).SetFiles({});
        return;
    }
    std::string first = files.front().path;
    if (Inst(cp).SendToMainWindow(PathMessage{WM_REMOTE_OPEN_FILE, &first}.ToMessage()) < 0 ||
        Inst(cp).CurrentFile() != first) {
        e.set(-200, "File not open");
        return;
    }
    if (List(cp).SetFiles(std::move(files)) < 0) e.set(-200, "Can not set");
}

REMOTE_QUERY(listQuery) {
    const auto& files = List(cp).Files();
    if (files.empty()) {
        r.replyString("");
        r.replyInt(0);
        return;
    }
    for (const auto& f : files) {
        if (!r.replyString(f.path) || !r.replyInt(static_cast<int>(f.size))) {
            e.set(-200, "Can not get");
            return;
        }
    }
}

// ---- Starts and positions ----

bool ReadStart(DtoList& p, ErrorInfo& e, CFileListRecorder::Position& at) {
    int64_t entry = 0, mb = 0;
    if (!p.getInt64(0, entry, e) || !p.getInt64(1, mb, e)) return false;
    if (entry < 0 || entry > INT32_MAX || mb < 0) {
        e.set(-200, "out of range");
        return false;
    }
    at = {static_cast<uint32_t>(entry), static_cast<uint64_t>(mb)};
    return true;
}

REMOTE_SET(playSeekSet) {
    CFileListRecorder::Position at;
    if (ReadStart(p, e, at) && List(cp).SeekPlay(at) < 0) e.set(-200, "out of range");
}
REMOTE_SET(recordSeekSet) {
    CFileListRecorder::Position at;
    if (ReadStart(p, e, at) && List(cp).SeekRecord(at) < 0) e.set(-200, "out of range");
}

void ReplyPosition(DtoList& r, CFileListRecorder::Position at) {
    r.replyInt(static_cast<int>(at.entry));
    r.replyInt64(static_cast<long long>(at.mb));
}
REMOTE_QUERY(playSeekQuery) {
    ReplyPosition(r, List(cp).PlayStart());
}
REMOTE_QUERY(recordSeekQuery) {
    ReplyPosition(r, List(cp).RecordStart());
}
REMOTE_QUERY(playPositionQuery) {
    ReplyPosition(r, List(cp).PlayPosition());
}
REMOTE_QUERY(recordPositionQuery) {
    ReplyPosition(r, List(cp).RecordPosition());
}

// ---- The table ----

const ParamPattern kBool{"d", {boolFactory()}};
const ParamPattern kStrings{"Rd", {stringFactory(1023)}};
const ParamPattern kPairs{"RQ2dd", {stringFactory(1023), numberFactory()}};
const ParamPattern kTwoNumbers{"Q2dd", {numberFactory(), numberFactory()}};

const ActionBlock kMode{0x3002A, &kBool, nullptr, OnMain<modeSet>, OnMainQuery<modeQuery>};
const ActionBlock kLogMode{0x3002A, &kBool, nullptr, logModeSet, logModeQuery};
const ActionBlock kLogFile{0x3002A, &kStrings, nullptr, OnMain<logFileSet>, OnMainQuery<logFileQuery>};
const ActionBlock kPlayList{0x3002A, &kPairs, nullptr, OnMain<playListSet>, OnMainQuery<listQuery>};
const ActionBlock kRecordList{0x3002A, &kPairs, nullptr, OnMain<recordListSet>, OnMainQuery<listQuery>};
const ActionBlock kPlaySeek{0x3002A, &kTwoNumbers, nullptr, OnMain<playSeekSet>, OnMainQuery<playSeekQuery>};
const ActionBlock kRecordSeek{0x3002A, &kTwoNumbers, nullptr, OnMain<recordSeekSet>,
                              OnMainQuery<recordSeekQuery>};
const ActionBlock kPlayPosition{0x50020, nullptr, nullptr, nullptr, OnMainQuery<playPositionQuery>};
const ActionBlock kRecordPosition{0x50020, nullptr, nullptr, nullptr, OnMainQuery<recordPositionQuery>};

const CommandRow kLoopRecordCommands[] = {
    {":LOOPrecord:MODE", &kMode},
    {":LOOPrecord:LOG:MODE", &kLogMode},
    {":LOOPrecord:LOG:FILE", &kLogFile},
    {":LOOPrecord:PLAY:FILE:LIST", &kPlayList},
    {":LOOPrecord:RECord:FILE:LIST", &kRecordList},
    {":LOOPrecord:PLAY:FILE:SEEK", &kPlaySeek},
    {":LOOPrecord:RECord:FILE:SEEK", &kRecordSeek},
    {":LOOPrecord:PLAY:FILE:POSition", &kPlayPosition},
    {":LOOPrecord:RECord:FILE:POSition", &kRecordPosition},
};

}  // namespace

std::span<const CommandRow> LoopRecordCommandRows() {
    return kLoopRecordCommands;
}

}  // namespace orbitrax
