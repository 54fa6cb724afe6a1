/*
 * Runs one mux, demux or info command line without a window and turns its outcome into an exit
 * code. RunBatchCommand splits the arguments with Parse and hands the result to Mux, Demux or
 * Info. The first two load a document, prepare a writer on it and pass both to RunToEnd, which
 * waits while the run reports through a BatchUi. Info starts no run: it tries the file as one kind
 * after another with a QuietUi and prints the first that fits to the output stream, while errors
 * and progress go to the error stream.
 */
#include "plexor/ui/BatchCommand.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>

#include "plexor/core/CDemuxReader.h"
#include "plexor/core/CDemuxWriter.h"
#include "plexor/core/CMuxWriter.h"
#include "plexor/core/CTsFileProbe.h"
#include "plexor/core/CfgFile.h"
#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"
#include "plexor/ui/CPlexorAppController.h"
#include "plexor/ui/TreeTexts.h"

namespace plexor::ui {

namespace {

constexpr const char* kUsage =
    "usage: plexor mux CONFIG.cfg [--output PATH]\n"
    "       plexor demux INPUT --output-dir DIR [--config N] [--ts ID...]\n"
    "       plexor info FILE [--json]\n"
    "       plexor [FILE...]   (the window)\n";

// Messages to standard error, questions answered OK (and said so), the run's end noted for the
// waiting main thread.
class BatchUi : public IPlexorUi {
public:
    BatchUi(std::ostream& err, std::string output) : m_err(err), m_output(std::move(output)) {}
    void ShowMessage(BoxKind, const std::string& text) override {
        // PostRunMessage takes the same lock, so a message can't land inside a progress line being
        // written, and m_lineOpen stays in step with the terminal.
        std::lock_guard lock(m_mutex);
        EndProgressLine();
        m_err << "plexor: " << text << "\n" << std::flush;
    }
    bool AskOkCancel(const std::string& text) override {
        std::lock_guard lock(m_mutex);
        m_err << "plexor: " << text << " OK\n" << std::flush;
        return true;
    }
    bool AskSavePath(const SaveDialogSpec&, std::string& path) override {
        // The path given at construction answers the question; Mux puts the chosen output there.
        path = m_output;
        return true;
    }
    void PostRunMessage(int wParam, long lParam) override {
        if (wParam == kRunProgress) {
            std::lock_guard lock(m_mutex);
            // lParam counts from 0, so 1 is added: lParam 49 with a total of 200 shows 50 of 200
            // (25 %). A total of 0 skips the division and shows 100 %. The leading \r overwrites
            // the same terminal line, which is why no newline follows.
            m_err << "\rplexor: super-frame " << (lParam + 1) << " of " << m_total << " ("
                  << (m_total ? (lParam + 1) * 100 / long(m_total) : 100) << " %)" << std::flush;
            m_lineOpen = true;
            return;
        }
        {
            // Every message other than progress counts as the end of the run. An open progress
            // line is closed first, so that later text starts on a line of its own.
            std::lock_guard lock(m_mutex);
            EndProgressLine();
        }
        m_done = true;  // last: the main thread may go on at once
    }
    // RunToEnd calls this before the run starts and not again, so m_total is set without the lock.
    void SetTotal(uint32_t total) { m_total = total; }
    bool Done() const { return m_done.load(); }

private:
    // The caller must hold m_mutex; taking it here would deadlock, as std::mutex is not recursive.
    void EndProgressLine() {
        if (m_lineOpen) m_err << "\n";
        m_lineOpen = false;
    }
    std::ostream& m_err;
    std::string m_output;
    std::mutex m_mutex;
    uint32_t m_total = 0;
    bool m_lineOpen = false;
    // Set by whichever thread posts the end and polled by RunToEnd without the mutex, hence
    // atomic.
    std::atomic<bool> m_done{false};
};

// Messages kept for later (or never shown): trying a file as one kind after another.
class QuietUi : public IPlexorUi {
public:
    void ShowMessage(BoxKind, const std::string& text) override { texts.push_back(text); }
    bool AskOkCancel(const std::string&) override { return true; }
    bool AskSavePath(const SaveDialogSpec&, std::string&) override { return false; }
    void PostRunMessage(int, long) override {}
    // In order of arrival; Info prints the first one when it gives up on a file.
    std::vector<std::string> texts;
};

// Runs a prepared run on its worker while the main thread waits for its end, turning SIGINT and
// SIGTERM into the cancel flag.
int RunToEnd(CPlexorRun& run, CBsFileInfo& doc, BatchUi& ui, std::ostream& err) {
    // The total has to be in place before Start, because progress messages divide by it.
    ui.SetTotal(run.TotalSuperFrames());
    sigset_t stop, old;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // A blocked signal stays pending instead of ending the process, which lets sigtimedwait
    // collect it below. The old mask is kept so that both ways out can restore it.
    pthread_sigmask(SIG_BLOCK, &stop, &old);  // the worker inherits the mask: only this thread takes them
    if (run.Start() != kOk) {
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return kExitFailed;
    }
    bool cancelled = false;
    // 100 ms. The wait for a signal doubles as the polling interval for Done(), so the end of a
    // run is noticed about that much later at worst.
    const timespec tick{0, 100 * 1000 * 1000};
    while (!ui.Done()) {
        // sigtimedwait returns the signal number, or -1 when the tick passes without one. After
        // the first signal the loop goes on, since the run still has to post its end; further
        // signals are taken but change nothing.
        if (sigtimedwait(&stop, nullptr, &tick) > 0 && !cancelled) {
            cancelled = true;
            doc.m_cancel = true;
        }
    }
    // Done() only says that the end message was posted. Wait comes before the result is read and
    // before the caller's writer, document and ui go out of scope.
    run.Wait();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    const int rc = run.Result();
    if (rc == kErrCancelled) err << "plexor: cancelled\n";
    return rc == kOk ? kExitDone : kExitFailed;
}

// Makes a path absolute against the current directory and folds "." and ".." by text alone: from
// /work, ../a.ts becomes /a.ts. The file need not exist, and if no absolute path can be formed the
// input comes back unchanged.
std::string Absolute(const std::string& path) {
    std::error_code ec;
    const auto p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// Each option name occurs at most once, because Parse refuses repeats, so Option can stop at the
// first match.
struct Args {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::vector<std::string>>> options;
    // Returns a copy of the values, or nullopt if the option was not given. A flag that was given
    // yields an empty list, so test for presence with has_value, not by the list's size.
    std::optional<std::vector<std::string>> Option(const std::string& name) const {
        for (const auto& [n, v] : options) {
            if (n == name) return v;
        }
        return std::nullopt;
    }
};

// Options take the values that follow them up to the next option; `valued` says which take any.
bool Parse(const std::vector<std::string>& in, const std::vector<std::string>& valued,
           const std::vector<std::string>& flags, Args& a, std::string& problem) {
    // Index 0 is the command word itself.
    for (size_t i = 1; i < in.size(); ++i) {
        const std::string& s = in[i];
        // A lone "-" is not an option; it counts as a positional or as a value.
        if (s.size() > 1 && s[0] == '-') {
            const bool isFlag = std::find(flags.begin(), flags.end(), s) != flags.end();
            const bool isValued = std::find(valued.begin(), valued.end(), s) != valued.end();
            // The comma operator stores the text and still returns false; the usage errors below
            // use the same form to print and return an exit code.
            if (!isFlag && !isValued) return problem = "unknown option: " + s, false;
            if (a.Option(s)) return problem = "option given twice: " + s, false;
            // Values are taken greedily, so a positional placed after a valued option becomes one
            // of its values: "in.ts --ts 1 2" has one positional and two IDs, while "--ts 1 2
            // in.ts" has three values and no positional. How many values are too many is for the
            // command to check.
            std::vector<std::string> values;
            while (isValued && i + 1 < in.size() && !(in[i + 1].size() > 1 && in[i + 1][0] == '-')) values.push_back(in[++i]);
            if (isValued && values.empty()) return problem = "missing value for " + s, false;
            a.options.emplace_back(s, values);
        } else {
            a.positional.push_back(s);
        }
    }
    return true;
}

// Base 0 lets the prefix choose the notation: 16, 0x10 and 020 all give 16.
bool ParseNumber(const std::string& s, unsigned long max, unsigned long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoul reports overflow through errno and doesn't reset it on success, so an old error has
    // to be cleared first.
    errno = 0;
    v = std::strtoul(s.c_str(), &end, 0);
    // strtoul would take "-1" and wrap it to a huge value, so a leading minus is refused. Text
    // left over, as in "12x", fails at *end.
    return errno == 0 && *end == '\0' && s[0] != '-' && v <= max;
}

int Mux(const Args& a, std::ostream& err) {
    if (a.positional.size() != 1) return err << "plexor mux: one configuration file\n" << kUsage, kExitUsage;
    const auto output = a.Option("--output");
    if (output && output->size() != 1) return err << "plexor mux: one output path\n" << kUsage, kExitUsage;
    // Loading needs a ui before the output path is known, since that path may come from the loaded
    // document. A second BatchUi carrying the path serves the run.
    BatchUi loadUi(err, {});
    CBsFileInfo doc;
    if (LoadCfgFile(a.positional[0], doc, loadUi) != kCfgOk) return kExitFailed;
    // --output wins over the path in the configuration and is made absolute; the stored path is
    // used as loaded.
    const std::string out = output ? Absolute(output->front()) : doc.m_path;
    if (out.empty()) return err << "plexor mux: the configuration names no output; give --output\n" << kUsage, kExitUsage;
    BatchUi ui(err, out);
    CMuxWriter writer(doc, ui);
    if (writer.Prepare() != kOk) return kExitFailed;
    return RunToEnd(writer, doc, ui, err);
}

// Reads the stream until configuration N is in the list, puts the cursor on it, marks the TS to
// save with their file paths, then runs the writer. The form of all arguments is checked before
// the input is opened.
int Demux(const Args& a, std::ostream& err) {
    if (a.positional.size() != 1) return err << "plexor demux: one input file\n" << kUsage, kExitUsage;
    const auto dir = a.Option("--output-dir");
    if (!dir || dir->size() != 1) return err << "plexor demux: --output-dir DIR is needed\n" << kUsage, kExitUsage;
    unsigned long config = 1;
    if (const auto c = a.Option("--config")) {
        if (c->size() != 1 || !ParseNumber(c->front(), 0xFFFFFFFF, config) || config == 0) {
            return err << "plexor demux: --config takes a configuration number from 1\n" << kUsage, kExitUsage;
        }
    }
    std::vector<uint16_t> ids;
    if (const auto t = a.Option("--ts")) {
        for (const auto& s : *t) {
            unsigned long id = 0;
            if (!ParseNumber(s, 0xFFFF, id)) return err << "plexor demux: not a TS ID: " << s << "\n" << kUsage, kExitUsage;
            ids.push_back(uint16_t(id));
        }
    }
    BatchUi ui(err, {});
    CDemuxReader reader;
    CBsFileInfo doc;
    if (reader.Open(Absolute(a.positional[0]), doc, ui) != kOk) return kExitFailed;
    // One period is read per turn, so for --config 3 reading stops once the list holds three. The
    // cap keeps the conversion to int in range: 0xFFFFFFFF is compared as 1073741824.
    while (doc.m_tmccList.Count() < int(std::min<unsigned long>(config, 1u << 30))) {
        const int rc = reader.NextPeriod(doc, ui);
        // Running out of configurations gets a message with the number found; other failures add
        // no text here.
        if (rc == kErrNoTmcc) return err << "plexor: the stream has " << doc.m_tmccList.Count() << " configuration(s)\n", kExitFailed;
        if (rc != kOk) return kExitFailed;
    }
    // Configurations count from 1 on the command line, the cursor from 0.
    doc.m_tmccList.m_cursor = int(config - 1);
    const std::string folder = Absolute(dir->front());
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const CTmccElement& t = doc.m_tmccList.At(doc.m_tmccList.m_cursor);
    int row = 0;
    std::vector<uint16_t> found;
    for (int lane = 0; lane < kLanes; ++lane) {
        CTsElement* ts = t.ActiveTs(lane);
        if (!ts) continue;
        // The number counts active TS, not lanes and not saved files. With lanes 0, 2 and 5 active
        // the names are TS1, TS2 and TS3, and a --ts that picks only the last one still writes
        // TS3.trp.
        ts->m_path = folder + "/TS" + std::to_string(++row) + ".trp";
        ts->m_save = ids.empty() || std::find(ids.begin(), ids.end(), ts->m_tsId) != ids.end();
        if (ts->m_save) found.push_back(ts->m_tsId);
    }
    // Each requested ID must belong to an active TS of this configuration; one that doesn't ends
    // the command before a writer is made.
    for (uint16_t id : ids) {
        if (std::find(found.begin(), found.end(), id) == found.end()) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "0x%04X", id);
            return err << "plexor: configuration " << config << " has no TS with the ID " << buf << "\n", kExitFailed;
        }
    }
    CDemuxWriter writer(doc, ui);
    if (writer.Prepare() != kOk) return kExitFailed;
    return RunToEnd(writer, doc, ui, err);
}

std::string Json(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Pads to four digits, so 0x1A prints as 0x001A. Values up to 0xFFFF take 7 of the 8 bytes,
// terminator included.
std::string Hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", v);
    return buf;
}

// A model's configurations: the tree's texts, or JSON.
void PrintModel(const CBsFileInfo& doc, const char* kind, bool json, std::ostream& out) {
    const CTmccList& list = doc.m_tmccList;
    if (!json) {
        out << "Kind: " << kind << "\nMode: " << doc.m_mode << "\nPath: " << doc.m_path << "\n";
        if (doc.m_mode == kModeDemux) out << "Packet size: " << doc.m_packetSize << "\nData offset: " << doc.m_dataOffset << "\n";
        for (int i = 0; i < list.Count(); ++i) {
            const CTmccElement& t = list.At(i);
            out << "\nConfiguration " << (i + 1) << " from super-frame " << t.m_start << "\n" << TmccItemText(t) << "\n";
            int n = 0;
            for (int lane = 0; lane < kLanes; ++lane) {
                if (const CTsElement* ts = t.ActiveTs(lane)) out << "  " << TsItemText(++n, *ts) << "\n";
            }
        }
        return;
    }
    out << "{\n  \"kind\": " << Json(kind) << ", \"mode\": " << doc.m_mode << ", \"path\": " << Json(doc.m_path);
    if (doc.m_mode == kModeDemux) out << ", \"packetSize\": " << doc.m_packetSize << ", \"dataOffset\": " << doc.m_dataOffset;
    out << ",\n  \"configurations\": [";
    for (int i = 0; i < list.Count(); ++i) {
        const CTmccElement& t = list.At(i);
        // Duration() is called on a modifiable copy, as t is a const reference.
        CTmccElement copy = t;
        out << (i ? "," : "") << "\n    {\"start\": " << t.m_start << ", \"duration\": " << copy.Duration()
            << ", \"orderOfChange\": " << int(t.m_order) << ", \"switchOn\": " << t.m_switchOn
            << ", \"upLink\": " << int(t.m_upLink) << ", \"ts\": [";
        int n = 0;
        for (int lane = 0; lane < kLanes; ++lane) {
            const CTsElement* ts = t.ActiveTs(lane);
            if (!ts) continue;
            // The comma depends on the TS already printed, not on the lane, so an inactive lane 0
            // leaves no stray comma at the front.
            out << (n++ ? "," : "") << "\n      {\"lane\": " << lane << ", \"tsId\": " << ts->m_tsId
                << ", \"path\": " << Json(ts->m_path) << ", \"contractSlots\": " << ts->m_contractSlots
                << ", \"hq\": {\"mode\": " << ts->m_layer[0].m_mode << ", \"slots\": " << ts->m_layer[0].m_slots
                << "}, \"lq\": {\"mode\": " << ts->m_layer[1].m_mode << ", \"slots\": " << ts->m_layer[1].m_slots
                << "}, \"rate\": [" << ts->m_rateNum << ", " << ts->m_rateDen << "], \"start\": " << ts->m_start
                << ", \"duration\": " << ts->m_duration << ", \"dummy\": " << (ts->IsDummy() ? "true" : "false") << "}";
        }
        out << (n ? "\n    ]}" : "]}");
    }
    out << (list.Count() ? "\n  ]\n}\n" : "]\n}\n");
}

void PrintFacts(const std::string& path, const TsFileFacts& f, bool sTmcc, bool json, std::ostream& out) {
    std::ostringstream pcr, lq;
    // JSON has no hexadecimal numbers, so PIDs go out in decimal there and through Hex4 in the
    // text form.
    for (size_t i = 0; i < f.pcrRefs.size(); ++i) pcr << (i ? ", " : "") << (json ? std::to_string(f.pcrRefs[i].m_pid) : Hex4(f.pcrRefs[i].m_pid));
    for (size_t i = 0; i < f.lqPids.size(); ++i) lq << (i ? ", " : "") << (json ? std::to_string(f.lqPids[i]) : Hex4(f.lqPids[i]));
    char rate[32];
    // Formatted once for both forms, so a rate of 32.5 reads 32.500000 in either.
    std::snprintf(rate, sizeof rate, "%.6f", f.rateMbps);
    if (json) {
        out << "{\n  \"kind\": " << Json(sTmcc ? "S-TMCC" : "TS") << ", \"path\": " << Json(path)
            << ", \"packetSize\": " << f.packetSize << ", \"startOffset\": " << f.startOffset
            << ", \"fileSize\": " << f.fileSize << ", \"tsId\": " << f.tsId << ", \"rateMbps\": " << rate
            << ", \"rate\": [" << f.rate.num << ", " << f.rate.den << "]";
        if (sTmcc) {
            out << ", \"contractSlots\": " << f.contractSlots << ", \"hq\": {\"mode\": " << f.layers[0].m_mode
                << ", \"slots\": " << f.layers[0].m_slots << "}, \"lq\": {\"mode\": " << f.layers[1].m_mode
                << ", \"slots\": " << f.layers[1].m_slots << "}, \"switchOn\": " << f.switchOn;
        } else {
            out << ", \"pcrPids\": [" << pcr.str() << "], \"lqPids\": [" << lq.str() << "]";
        }
        out << "\n}\n";
        return;
    }
    out << "Kind: " << (sTmcc ? "S-TMCC" : "TS") << "\nPath: " << path << "\nPacket size: " << f.packetSize
        << "\nStart offset: " << f.startOffset << "\nFile size: " << f.fileSize << "\nTS ID: " << Hex4(f.tsId)
        << "\nRate: " << rate << " Mbps (27 x " << f.rate.num << " / " << f.rate.den << ")\n";
    if (sTmcc) {
        out << "Contract slots: " << f.contractSlots << "\nHQ: mode " << f.layers[0].m_mode << ", " << f.layers[0].m_slots
            << " slots\nLQ: mode " << f.layers[1].m_mode << ", " << f.layers[1].m_slots << " slots\nSwitch-on: " << f.switchOn << "\n";
    } else {
        out << "PCR PIDs: " << pcr.str() << "\nLQ PIDs: " << lq.str() << "\n";
    }
}

int Info(const Args& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 1) return err << "plexor info: one file\n" << kUsage, kExitUsage;
    const std::string path = Absolute(a.positional[0]);
    const bool json = a.Option("--json").has_value();
    if (!std::filesystem::is_regular_file(path)) {
        err << "plexor: " << msg::WithPath(msg::kFileNotFound, path) << "\n";
        return kExitFailed;
    }
    QuietUi quiet;
    // Once a file counts as a configuration, a failed load is final: it is not tried as a stream.
    if (CPlexorAppController::IsConfigurationFile(path)) {
        CBsFileInfo doc;
        if (LoadCfgFile(path, doc, quiet) != kCfgOk) return err << "plexor: " << quiet.texts.front() << "\n", kExitFailed;
        PrintModel(doc, "configuration", json, out);
        return kExitDone;
    }
    {
        CDemuxReader reader;
        CBsFileInfo doc;
        // Messages of this try are dropped with q, so they can't be mistaken for the reason the
        // last try failed.
        QuietUi q;
        if (reader.Open(path, doc, q) == kOk) {
            // Reads on so that the list holds the later configurations too. Any result but kOk
            // ends the loop, and what has been read by then is printed.
            while (reader.NextPeriod(doc, q) == kOk) {
            }
            PrintModel(doc, "M-TMCC", json, out);
            return kExitDone;
        }
    }
    TsFileFacts facts;
    QuietUi q;
    // A successful probe counts only with 204-byte packets; otherwise the file is still tried as a
    // plain TS. This probe has its own q, so only the plain probe's messages can reach the error
    // line below.
    if (ProbeSTmcc(path, facts, q) == kOk && facts.packetSize == 204) {
        PrintFacts(path, facts, true, json, out);
        return kExitDone;
    }
    if (ProbePlainTs(path, facts, quiet) != kOk) {
        err << "plexor: " << (quiet.texts.empty() ? std::string("not a TS file") : quiet.texts.front()) << "\n";
        return kExitFailed;
    }
    PrintFacts(path, facts, false, json, out);
    return kExitDone;
}

}  // namespace

// Only the first word decides, so a file literally named "info" is taken as the command.
bool IsBatchCommand(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "mux" || args[0] == "demux" || args[0] == "info" || args[0] == "--help" ||
                             args[0] == "-h");
}

int RunBatchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return err << kUsage, kExitUsage;
    if (args[0] == "--help" || args[0] == "-h") return out << kUsage, kExitDone;
    Args a;
    std::string problem;
    bool ok = false;
    // The two lists name the options that take values and the plain flags; Parse refuses any other
    // option for that command.
    if (args[0] == "mux") ok = Parse(args, {"--output"}, {}, a, problem);
    else if (args[0] == "demux") ok = Parse(args, {"--output-dir", "--config", "--ts"}, {}, a, problem);
    else if (args[0] == "info") ok = Parse(args, {}, {"--json"}, a, problem);
    else problem = "unknown command: " + args[0];
    if (!ok) return err << "plexor " << args[0] << ": " << problem << "\n" << kUsage, kExitUsage;
    if (args[0] == "mux") return Mux(a, err);
    if (args[0] == "demux") return Demux(a, err);
    // Parse has succeeded, so the command is one of the three and only info is left.
    return Info(a, out, err);
}

}  // namespace plexor::ui
