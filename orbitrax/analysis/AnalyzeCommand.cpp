/*
 * Turns the command words into one analysis and prints its report. The words become options, and
 * the input becomes a path that can be opened more than once: a regular file as it is, standard
 * input through a spooled head. A first analysis finds the packet size and start offset, which the
 * optional whole-stream pass needs before it gets a byte. Service names are then read from the
 * same path, and everything is merged into one report. Nothing goes to the output stream until the
 * report is complete, so a failure leaves only its message on the error stream.
 */
#include "orbitrax/analysis/AnalyzeCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include "orbitrax/analysis/AnalysisReport.h"
#include "orbitrax/analysis/CFullAnalysis.h"
#include "orbitrax/analysis/CStreamAnalysis.h"
#include "orbitrax/analysis/ServiceNames.h"
#include "orbitrax/analysis/StreamDescription.h"

namespace orbitrax::analysis {

namespace {

constexpr const char* kUsage =
    "usage: orbitrax --analyze FILE|- [--standard MPEG2|DVB|ARIB|ATSC] [--numeric dec|hex|oct] [--json] "
    "[--full]\n(the standard is ARIB unless --standard says otherwise; orbitrax --help explains the options)\n";
// Need not be a multiple of the packet size, because CFullAnalysis::Feed carries a cut unit over
// to the next chunk.
constexpr size_t kFullChunk = size_t(256) << 10;
// What the first analysis can read of standard input: both table passes, the probe's search and the
// ISDB checks stay within this head; the rest is counted (and checked with --full) as it goes by.
constexpr size_t kStdinHead = size_t(16) << 20;

struct Options {
    std::string path;
    ts::StreamType standard = ts::StreamType::Arib;
    bool standardGiven = false;
    NumericFormat numeric = NumericFormat::Hex;
    bool json = false;
    bool full = false;
};

// The casts to unsigned char are needed because std::tolower is undefined for negative values,
// which a plain char can hold for non-ASCII bytes.
bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The words of the options, in any order and any case: "--standard dvb", "--numeric=HEX", "--json".
bool ParseArgs(const std::vector<std::string>& args, Options& o, std::string& problem) {
    bool havePath = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--analyze") continue;
        if (a == "--json" || a == "--full") {
            (a == "--json" ? o.json : o.full) = true;
            continue;
        }
        // Without '=' eq is npos, so substr returns the whole word and the value is taken from the
        // next argument.
        const size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        if (name == "--standard" || name == "--numeric") {
            std::string v;
            if (eq != std::string::npos) {
                v = a.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                // The next word is consumed whatever it looks like: "--standard --json" takes
                // "--json" as the value and ends in "unknown standard: --json".
                v = args[++i];
            } else {
                return problem = name + " needs a value", false;
            }
            if (name == "--standard") {
                // Only types accepted by IsStandard can match, so the name of any other stream
                // type is reported as unknown.
                bool known = false;
                for (int s = 0; s < ts::kStreamTypeCount && !known; ++s) {
                    const auto type = static_cast<ts::StreamType>(s);
                    if (ts::IsStandard(type) && SameWord(v, ts::StreamTypeName(type)))
                        o.standard = type, known = true;
                }
                if (!known) return problem = "unknown standard: " + v, false;
                o.standardGiven = true;
            } else if (SameWord(v, "dec")) {
                o.numeric = NumericFormat::Decimal;
            } else if (SameWord(v, "hex")) {
                o.numeric = NumericFormat::Hex;
            } else if (SameWord(v, "oct")) {
                o.numeric = NumericFormat::Octal;
            } else {
                return problem = "unknown number format: " + v, false;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            // The length test lets a lone "-" through to the next branch, where it becomes the
            // path that means standard input.
            return problem = "unknown option: " + a, false;
        } else if (!havePath) {
            o.path = a;
            havePath = true;
        } else {
            return problem = "more than one file: " + a, false;
        }
    }
    // An empty argument counts as a path above, so emptiness is tested here as well.
    if (!havePath || o.path.empty()) return problem = "no file given", false;
    return true;
}

// The reason a path cannot be analysed, or "" when it is a regular file that opens for reading.
std::string WhyNotReadable(const std::string& path, uint64_t& size) {
    // The file type is settled before open(), since opening a FIFO for reading would block until a
    // writer appears.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    if (S_ISFIFO(st.st_mode)) return "not a regular file but a FIFO (a pipe is read with --analyze -)";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "not a regular file but a device";
    if (S_ISSOCK(st.st_mode)) return "not a regular file but a socket";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    // A trial open, closed at once: it brings out permission errors that stat() does not report.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    // Set on success only; on every other return the caller's value is untouched.
    size = uint64_t(st.st_size);
    return "";
}

// Standard input: the head goes to an unlinked temporary file that the analysis reads like any file;
// the rest is handed to `rest` chunk by chunk. Returns the descriptor of the head file, or -1.
int SpoolHead(std::istream& in, std::vector<uint8_t>& head, std::string& reason) {
    // On success the caller owns the returned descriptor and must close it. The bytes also stay in
    // `head`, from which the whole-stream pass is fed later.
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/orbitrax-analyze-XXXXXX";
    // mkstemp replaces the X characters in place, so it needs the writable buffer, and the unlink
    // after it then sees the real name.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return reason = std::string("no temporary file: ") + std::strerror(errno), -1;
    ::unlink(name.c_str());
    head.resize(kStdinHead);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    // Input shorter than the head is not an error; the buffer shrinks to what arrived, possibly to
    // nothing.
    head.resize(size_t(in.gcount()));
    // write() may accept only part of the data, so the loop resumes at `done`, and an interrupted
    // call is simply repeated.
    for (size_t done = 0; done < head.size();) {
        const ssize_t n = ::write(fd, head.data() + done, head.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            reason = std::string("temporary file: ") + std::strerror(errno);
            ::close(fd);
            return -1;
        }
        done += size_t(n);
    }
    return fd;
}

// The whole file from `offset` into the pass, in chunks small enough to stay in the cache between the
// kernel's copy and the pass (a mapping costs more in page faults than the copy). 0, kErrOpen or kErrRead.
int FeedWholeFile(const std::string& path, uint64_t offset, CFullAnalysis& full) {
    // Reads through a reader of its own, so the position of the analysis's reader does not matter.
    // Finish is left to the caller.
    platform::FileReader file;
    std::vector<uint8_t> chunk(kFullChunk);
    if (file.Open(path) < 0 || !file.Seek(offset)) return kErrOpen;
    for (;;) {
        const int64_t n = file.Read(chunk.data(), chunk.size());
        if (n < 0) return kErrRead;
        if (n == 0) return 0;
        full.Feed(std::span<const uint8_t>(chunk.data(), size_t(n)));
    }
}

void Fail(std::ostream& err, const char* text, const std::string& path, const std::string& reason) {
    err << text << " : \"" << path << "\"\n" << reason << "\n";
}

}  // namespace

int RunAnalyzeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return RunAnalyzeCommand(args, out, err, std::cin);
}

int RunAnalyzeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      std::istream& in) {
    Options o;
    std::string problem;
    if (!ParseArgs(args, o, problem)) {
        err << problem << "\n" << kUsage;
        return 2;
    }
    const bool fromStdin = o.path == "-";
    std::string path = o.path;
    uint64_t size = 0;
    std::vector<uint8_t> head;
    int headFd = -1;
    if (fromStdin) {
        headFd = SpoolHead(in, head, problem);
        if (headFd < 0) {
            Fail(err, "File not Open.", o.path, problem);
            return 1;
        }
        // The file has no name any more, but this path opens it again through the descriptor,
        // which therefore has to stay open until the last reader is done.
        path = "/proc/self/fd/" + std::to_string(headFd);
        size = head.size();
    } else if (const std::string why = WhyNotReadable(path, size); !why.empty()) {
        Fail(err, "File not Open.", o.path, why);
        return 1;
    }
    // Closes the head file on every return below, which also frees its storage because it is
    // already unlinked. For a named file fd is -1 and nothing happens.
    struct HeadFile {
        int fd;
        ~HeadFile() {
            if (fd >= 0) ::close(fd);
        }
    } headFile{headFd};

    CStreamAnalysis analysis;
    // Cleared so that a failure which sets no errno gets the fallback text below instead of the
    // reason for some earlier error.
    errno = 0;
    int r = analysis.AnalyzeFile(path, int64_t(size), o.standard);
    if (r < 0) {
        Fail(err, r == kErrOpen ? "File not Open." : "File read error", o.path,
             errno ? std::strerror(errno) : "the file ended or could not be read");
        return 1;
    }

    // A copy, not a reference: for long standard input AnalyzeFile runs again below and replaces
    // the summary, while the full pass must keep the unit size and offset it started with.
    const AnalysisSummary first = analysis.Summary();
    const bool packets = first.format != ts::StreamType::NonTs;
    std::optional<CFullAnalysis> full;
    if (o.full && packets) full.emplace(first.packetSize);

    if (fromStdin) {
        // The head from the start offset, then the rest as it comes; the size is known at the end.
        if (full && size_t(first.startOffset) < head.size())
            full->Feed(std::span<const uint8_t>(head).subspan(size_t(first.startOffset)));
        std::vector<uint8_t> chunk(kFullChunk);
        while (in) {
            in.read(reinterpret_cast<char*>(chunk.data()), std::streamsize(chunk.size()));
            // gcount is read before the stream state is tested again, so the short last chunk,
            // which sets the end-of-file state, is still counted and fed.
            const size_t n = size_t(in.gcount());
            if (n == 0) break;
            size += n;
            if (full) full->Feed(std::span<const uint8_t>(chunk.data(), n));
        }
        // Input beyond the head changes the length and with it the packet count, so the analysis
        // is repeated with the total. The path still holds only the head; the length enters as a
        // number.
        if (size > head.size() && (r = analysis.AnalyzeFile(path, int64_t(size), o.standard)) < 0) {
            Fail(err, "File read error", o.path, std::strerror(errno ? errno : EIO));
            return 1;
        }
    } else if (full) {
        if (const int rc = FeedWholeFile(path, uint64_t(first.startOffset), *full); rc != 0) {
            Fail(err, rc == kErrOpen ? "File not Open." : "File read error", o.path, std::strerror(errno ? errno : EIO));
            return 1;
        }
    }

    std::map<uint16_t, ServiceName> names;
    const AnalysisSummary& s = analysis.Summary();
    // An M-TMCC stream gets no table passes in AnalyzeFile, and none are tried for names here.
    if (packets && s.format != ts::StreamType::MTmcc) {
        PacketReader reader;
        // Names are an extra: if the file cannot be opened the map stays empty and the report is
        // still written.
        if (reader.Open(path) == 0) {
            reader.SetPacketSize(s.packetSize);
            reader.SetStartOffset(s.startOffset);
            names = ReadServiceNames(reader, CTableAnalysis::kPassPackets, o.standard);
        }
    }
    DescribeOptions d;
    d.numeric = o.numeric;
    const std::string shownPath = fromStdin ? std::string("-") : o.path;
    // Both calls read the analysis, so they come before EndAnalysis.
    AnalysisReport report = BuildReport(analysis, DescribeStream(analysis, shownPath, int64_t(size), d), names);
    analysis.EndAnalysis();
    report.path = shownPath;
    report.sizeBytes = size;
    report.standard = o.standard;
    report.standardGiven = o.standardGiven;
    report.fullRequested = o.full;
    if (full) report.full = full->Finish();
    if (o.json)
        WriteJson(report, out);
    else
        WriteText(report, o.numeric, out);
    return 0;
}

}  // namespace orbitrax::analysis
