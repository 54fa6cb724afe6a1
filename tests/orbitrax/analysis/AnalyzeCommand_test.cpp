/*
 * Runs the --analyze command in-process and compares its exit code, text and JSON with known
 * results. The inputs are of two kinds: small streams built packet by packet, whose figures can be
 * worked out by hand, and files made by ffmpeg, which check the analysis against an independent
 * muxer and against ffprobe. Tests that need those tools skip themselves when the tools are not
 * installed. The JSON is searched as text, one key per line, so these tests depend on the layout
 * of the output as well as on its values.
 */
#include "orbitrax/analysis/AnalyzeCommand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "orbitrax/analysis/CStreamAnalysis.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"

namespace orbitrax::analysis {
namespace {

using test::Bytes;
using test::Stream;
using test::TempFile;

// What one run of the command gave. The tests expect rc 0 for a result, 1 for a file that cannot
// be read and 2 for wrong arguments; on 1 and 2 the reason is in err and out stays empty.
struct CommandRun {
    int rc;
    std::string out, err;
};

// Calls the command function directly with string streams in place of the console, so no process
// is started. No input stream is passed here; the standard input test calls RunAnalyzeCommand
// itself for that.
CommandRun Analyze(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int rc = RunAnalyzeCommand(args, out, err);
    return {rc, out.str(), err.str()};
}

// Five rounds of four packets (PAT, PMT, PCR, PES), 20 packets or 3,760 bytes in all. The PCR goes
// up by 270,000 ticks of the 27 MHz clock per round, which is 10 ms, so the first and last PCR lie
// 40 ms apart. The expected texts below are worked out from these numbers; a change here changes
// them too.
Stream Small() {
    Stream s;
    for (int i = 0; i < 5; ++i) {
        s.AddSection(0, test::PatSection(3, {{1, 0x100}}));
        s.AddSection(0x100, test::PmtSection(1, 0x101, {{0x02, 0x101}}));
        s.AddPcr(0x101, 270000ull * uint64_t(i), true);
        s.AddPes(0x101);
    }
    return s;
}

TEST(AnalyzeCommand, UsageErrorsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* problem;
    };
    // The file a.ts need not exist: the arguments are refused with 2 before a file failure could
    // give 1. An option that needs a value takes the next argument whatever it looks like, so in
    // "--numeric --analyze a.ts" the number format is "--analyze".
    const Case cases[] = {
        {.args = {"--analyze"}, .problem = "no file given"},
        {.args = {"--analyze", "a.ts", "--standard", "ISDB"}, .problem = "unknown standard: ISDB"},
        {.args = {"--analyze", "a.ts", "--numeric", "bin"}, .problem = "unknown number format: bin"},
        {.args = {"--analyze", "a.ts", "--verbose"}, .problem = "unknown option: --verbose"},
        {.args = {"--analyze", "a.ts", "b.ts"}, .problem = "more than one file: b.ts"},
        {.args = {"--analyze", "a.ts", "--standard"}, .problem = "--standard needs a value"},
        {.args = {"--numeric", "--analyze", "a.ts"}, .problem = "unknown number format: --analyze"},
        {.args = {"--analyze", "a.ts", "--numeric"}, .problem = "--numeric needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        const CommandRun r = Analyze(c.args);
        EXPECT_EQ(r.rc, 2);
        // rfind with position 0 can match only at the start, so this asks that the problem is the
        // first line of the error text; the usage follows it.
        EXPECT_EQ(r.err.rfind(std::string(c.problem) + "\n", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("usage: orbitrax --analyze FILE"), std::string::npos);
        EXPECT_TRUE(r.out.empty());
    }
}

// The options come in any order, and the names of standards and number formats in any case.
TEST(AnalyzeCommand, OptionsInAnyOrderAndNamesInAnyCase) {
    TempFile file(Small().Units());
    // The reference for the variants below. They must name the same file, because its path is part
    // of the output and the outputs are compared byte for byte.
    const CommandRun reference =
        Analyze({"--analyze", file.Path(), "--standard", "DVB", "--numeric", "dec", "--json"});
    ASSERT_EQ(reference.rc, 0) << reference.err;
    // The variants cover the value after a space and after "=", the file name ahead of --analyze,
    // and mixed case in the names.
    const std::vector<std::vector<std::string>> same = {
        {"--json", "--analyze", file.Path(), "--standard", "dvb", "--numeric", "DEC"},
        {"--numeric=Dec", "--json", "--standard=Dvb", "--analyze", file.Path()},
        {file.Path(), "--json", "--analyze", "--numeric", "dec", "--standard", "dVb"},
    };
    for (const auto& args : same) {
        const CommandRun r = Analyze(args);
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(r.out, reference.out);
    }
}

// Each failure kind gives the instrument's text and, on the next line, the reason.
TEST(AnalyzeCommand, FailuresSayWhy) {
    test::TempDir dir;
    const std::string fifo = dir.File("fifo");
    // Nothing ever writes to this FIFO. A plain blocking open for reading would wait for a writer
    // and hang the test, so the command has to recognise the file type without waiting on it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string locked = dir.Write("locked.ts", Small().Units());
    ::chmod(locked.c_str(), 0);
    // The skip flag is there for cases that depend on who runs the test: mode 0 does not keep root
    // from reading the file, so that row would fail for root.
    struct Case {
        std::string path;
        const char* reason;
        bool skip = false;
    } cases[] = {
        {.path = "/nonexistent/x.trp", .reason = "No such file or directory"},
        {.path = dir.Path(), .reason = "Is a directory"},
        {.path = locked, .reason = "Permission denied", .skip = ::geteuid() == 0},  // root reads it anyway
        {.path = fifo, .reason = "not a regular file but a FIFO (a pipe is read with --analyze -)"},
        {.path = "/dev/null", .reason = "not a regular file but a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        if (c.skip) continue;
        const CommandRun r = Analyze({"--analyze", c.path});
        EXPECT_EQ(r.rc, 1);
        // The whole error text is compared, so nothing may come before, between or after these two
        // lines.
        EXPECT_EQ(r.err, "File not Open. : \"" + c.path + "\"\n" + c.reason + "\n");
        EXPECT_TRUE(r.out.empty());
    }
}

// A file without packet structure is a result (NON TS), not a failure; no packet size or rate is made up.
TEST(AnalyzeCommand, NonTsIsAResult) {
    Bytes noise(20000);
    // The values repeat every 256 bytes, and 0x47 comes once in each period, at offset 156 (156 *
    // 7 + 3 = 1095 = 4 * 256 + 71). None of the four packet sizes is a multiple of 256, so two
    // sync bytes are never one packet apart: at a spacing of 192, for example, only every fourth
    // step (768 bytes) could meet one again.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 7 + 3);  // no 0x47 five units apart
    TempFile f(noise);
    CommandRun r = Analyze({"--analyze", f.Path(), "--full"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("Format: NON TS (no run of 188-, 192-, 204- or 208-byte packets found"), std::string::npos)
        << r.out;
    // In the text a figure that was not found has no line at all; in the JSON below its key stays
    // and the value is null.
    EXPECT_EQ(r.out.find("Packet size"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Rate"), std::string::npos) << r.out;
    r = Analyze({"--analyze", f.Path(), "--json", "--full"});
    ASSERT_EQ(r.rc, 0);
    for (const char* key : {"\"format\": \"NON TS\"", "\"packet_size\": null", "\"rate_bps\": null",
                            "\"start_offset\": null", "\"full\": null"})
        EXPECT_NE(r.out.find(key), std::string::npos) << key << "\n" << r.out;
}

TEST(AnalyzeCommand, TextSummaryProgramsAndTree) {
    // 100 bytes go ahead of the first packet, so the file has 20 * 188 + 100 = 3,860 bytes and the
    // start offset must be reported as 100.
    TempFile f(Small().Units(188, 0, 100));
    const CommandRun r = Analyze({"--analyze", f.Path(), "--standard", "MPEG2", "--numeric", "dec"});
    ASSERT_EQ(r.rc, 0) << r.err;
    const std::string name = f.Path().substr(f.Path().rfind('/') + 1);
    // The rate counts the packets from the first PCR to the last: four rounds of four packets, 16
    // * 188 * 8 = 24,064 bits in 0.04 s, or 601,600 bit/s. The 10 packets of PID 257 are five with
    // a PCR and five with PES data. The File line shows the full path, the tree only the name.
    const std::string expected =
        "File: " + f.Path() + ", 3,860 bytes (3.86 kB)\n"
        "Standard: MPEG2\n"
        "Format: MPEG2\n"
        "TS id: 3\n"
        "Packet size: 188 bytes\n"
        "Start offset: 100 bytes\n"
        "Rate: 0.601600 Mbit/s\n"  // 16 packets in 40 ms
        "Packets: 20\n"
        "Analysed: all 20 packets\n"
        "\n"
        "Programs:\n"
        "  1: PMT PID 256, PCR PID 257\n"
        "    PID 257: stream_type 0x02 mpeg2video, 10 packets\n"  // PCR and PES packets alike
        "\n"
        "Tree:\n"
        "TS \"" + name + "\", Packets:20\n"
        "  PAT PID:0, TblID:0, TSID:3, Prg:1\n"
        "    PMT PID:256, TblID:2, PrgNo:1\n"
        "      VIDEO PID:257, StrmTyp:2\n"
        "      PCR PID:257\n";
    EXPECT_EQ(r.out, expected);
    // Without --standard the default is named.
    EXPECT_NE(Analyze({"--analyze", f.Path()}).out.find("Standard: ARIB (the default; --standard MPEG2|DVB|ARIB|ATSC"),
              std::string::npos);
}

TEST(AnalyzeCommand, UnusualPacketsAreExplainedWhereTheyAppear) {
    Stream s = Small();
    test::Packet adfErr = test::MakePacket(0x300, false, 0);
    // The mask clears bits 4 and 5 of the fourth header byte and keeps the scrambling bits and the
    // continuity counter, so only this one field is made invalid.
    adfErr[3] &= 0xCF;  // adaptation_field_control 00
    s.Add(adfErr);
    s.Add(test::MakePacket(0x301, false, 0));  // on a PID nothing announces: GHOST under DVB
    TempFile f(s.Units());
    const CommandRun r = Analyze({"--analyze", f.Path(), "--standard", "DVB"});
    ASSERT_EQ(r.rc, 0) << r.err;
    // The leading line break and the colon tie the match to the line that explains the kind, so
    // the word alone inside the tree does not satisfy the check.
    EXPECT_NE(r.out.find("\nADFERR: packets whose adaptation_field_control is 00"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nGHOST: packets on a PID"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("GARBAGE:"), std::string::npos);  // only the kinds that appear
}

TEST(AnalyzeCommand, JsonIsNestedWithNullsForWhatIsAbsent) {
    TempFile f(Small().Units());
    const CommandRun r = Analyze({f.Path(), "--json", "--standard", "DVB"});
    ASSERT_EQ(r.rc, 0) << r.err;
    // One line per key; the file's structure is checked against its schema in the end-to-end tests.
    for (const char* line : {"\"schema\": 1,", "\"format\": \"DVB\",", "\"ts_id\": 3,", "\"packet_size\": 188,",
                             "\"rate_bps\": 601600.000,", "\"analysed_packets\": 20,", "\"sampled\": false",
                             "\"program_number\": 1,", "\"pmt_pid\": 256,", "\"pcr_pid\": 257,",
                             "\"service_name\": null,", "\"stream_type\": 2,", "\"codec\": \"mpeg2video\",",
                             "\"name\": \"PMT\",", "\"table_id\": 2,", "\"label\": \"PMT PID:0x100, TblID:0x2, PrgNo:0x1\","})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_EQ(r.out.find("icon"), std::string::npos);
    // No stand-in numbers for what is absent (the temporary file's name may hold any digits).
    EXPECT_EQ(r.out.find(": 255"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(": -1"), std::string::npos) << r.out;
}

// ---- against a muxer nobody here wrote ---------------------------------------------------------

bool Have(const char* tool) {
    // "command -v" is the shell's own lookup and ends with 0 only if the name can be run. Its
    // output is thrown away to keep the test log readable.
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Returns what the command writes to standard output. If the pipe cannot be opened the text is
// empty; the caller then finds no programs and stops at its check of the program count.
std::string Capture(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// A PID of -1 means that no "id" line was read for the stream. No real PID is negative, so a
// missing field shows up as a mismatch.
struct ProbeStream {
    std::string codecName, codecType;
    int pid = -1;
};
struct ProbeProgram {
    int number = -1, pmtPid = -1, pcrPid = -1;
    std::vector<ProbeStream> streams;
};

// The few fields we compare, read line by line from ffprobe's JSON (one field per line).
std::vector<ProbeProgram> ReadFfprobe(const std::string& json, double* bitRate) {
    std::vector<ProbeProgram> programs;
    // The quote before the value is optional, so numbers and strings are read alike: both
    // "pmt_pid": 4096, and "id": "0x100", give the bare value. The quote before the key keeps
    // longer names that merely end in "id" from matching.
    const std::regex field(
        "\"(program_num|pmt_pid|pcr_pid|index|codec_name|codec_type|id|bit_rate)\": \"?([^\",]*)");
    std::istringstream in(json);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, field)) continue;
        const std::string key = m[1], value = m[2];
        if (key == "bit_rate") {
            *bitRate = std::atof(value.c_str());  // the last one is the format's
        } else if (key == "program_num") {
            // The reading depends on the order of the lines: program_num opens a program and index
            // opens a stream in it, and the fields that follow belong to the one opened last.
            programs.push_back({});
            programs.back().number = std::stoi(value);
        } else if (programs.empty()) {
            // Fields ahead of the first program have nowhere to go and are dropped. The bit rate
            // is handled earlier in the chain because it does not belong to a program.
            continue;
        } else if (key == "pmt_pid") {
            programs.back().pmtPid = std::stoi(value);
        } else if (key == "pcr_pid") {
            programs.back().pcrPid = std::stoi(value);
        } else if (key == "index") {
            programs.back().streams.push_back({});
        } else if (!programs.back().streams.empty()) {
            ProbeStream& s = programs.back().streams.back();
            if (key == "codec_name") s.codecName = value;
            if (key == "codec_type") s.codecType = value;
            // ffprobe writes the PID as a hexadecimal string; with base 16 stoul accepts the 0x
            // prefix, so "0x101" becomes 257.
            if (key == "id") s.pid = int(std::stoul(value, nullptr, 16));
        }
    }
    return programs;
}

TEST(AnalyzeCommand, AgreesWithFfprobeOnAnFfmpegStream) {
    if (!Have("ffmpeg") || !Have("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    TempFile f(".ts");
    // Four inputs become two programmes, A with streams 0 and 1 and B with streams 2 and 3. Each
    // stream has a different codec, so the comparison covers four stream types. The fixed mux rate
    // of 1500k is what the rate check below relies on.
    const std::string make =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=1000 "
        "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=500 "
        "-map 0:v -map 1:a -map 2:v -map 3:a -t 4 -c:v:0 mpeg2video -c:a:0 mp2 "
        "-c:v:1 libx264 -preset ultrafast -c:a:1 aac -muxrate 1500k "
        "-program title=A:st=0:st=1 -program title=B:st=2:st=3 -f mpegts '" +
        f.Path() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    double ffprobeRate = 0;
    const auto expected = ReadFfprobe(
        Capture("ffprobe -v error -show_programs -show_format -of json '" + f.Path() + "'"), &ffprobeRate);
    ASSERT_EQ(expected.size(), 2u);

    CStreamAnalysis a;
    struct stat st {};
    ASSERT_EQ(::stat(f.Path().c_str(), &st), 0);
    // The analysis class is used directly here, so the records can be compared field by field
    // without reading them back out of the command's text. A return value of 1 is success.
    ASSERT_EQ(a.AnalyzeFile(f.Path(), int64_t(st.st_size), ts::StreamType::Dvb), 1);
    const auto& programs = a.Tables().Programs();
    ASSERT_EQ(programs.size(), expected.size());
    // For each ffprobe codec name, the stream types that may announce it and the entry type it
    // must lead to. MPEG audio and AAC each have two valid stream types, so either is accepted.
    const std::map<std::string, std::pair<std::vector<int>, uint16_t>> codecs = {
        {"mpeg2video", {{0x02}, EntryType::VIDEO}},
        {"h264", {{0x1B}, EntryType::VIDEO}},
        {"mp2", {{0x03, 0x04}, EntryType::AUDIO}},
        {"aac", {{0x0F, 0x11}, EntryType::AUDIO_AAC}},
    };
    // Programs and streams are paired by position, so both sides must list them in the same order.
    // The ASSERTs on the counts keep the indexes in range.
    for (size_t i = 0; i < programs.size(); ++i) {
        const ProgramRecord& p = programs[i];
        const ProbeProgram& e = expected[i];
        SCOPED_TRACE(testing::Message() << "program " << e.number);
        EXPECT_EQ(p.programNumber, e.number);
        EXPECT_EQ(p.pmtPid, e.pmtPid);
        EXPECT_EQ(p.pcrPid, e.pcrPid);
        ASSERT_EQ(p.streams.size(), e.streams.size());
        for (size_t k = 0; k < p.streams.size(); ++k) {
            EXPECT_EQ(p.streams[k].pid, e.streams[k].pid);
            const auto codec = codecs.find(e.streams[k].codecName);
            ASSERT_NE(codec, codecs.end()) << e.streams[k].codecName;
            const auto& allowed = codec->second.first;
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), p.streams[k].streamType), allowed.end())
                << e.streams[k].codecName << " as stream_type " << int(p.streams[k].streamType);
            // The entry of the stream has the type the codec calls for.
            bool found = false;
            // An entry counts only if packets were seen on it: a stream that is merely announced
            // in the PMT does not pass.
            for (const StreamEntry& entry : a.Tables().Entries()) {
                found |=
                    entry.pid == p.streams[k].pid && entry.type == codec->second.second && entry.packets > 0;
            }
            EXPECT_TRUE(found) << e.streams[k].codecName;
        }
    }
    // PCR-derived rate against the muxer's rate and ffprobe's whole-file figure.
    EXPECT_NEAR(a.Summary().rate, 1.5, 0.015);
    // The tolerance below is a share of this figure, so it has to be a positive number first. The
    // analysis gives Mbit/s and ffprobe bit/s, hence the division by 1e6.
    ASSERT_GT(ffprobeRate, 0);
    EXPECT_NEAR(a.Summary().rate, ffprobeRate / 1e6, 0.05 * ffprobeRate / 1e6);

    const CommandRun r = Analyze({"--analyze", f.Path(), "--standard", "DVB"});
    ASSERT_EQ(r.rc, 0);
    // ffmpeg numbers its streams from PID 0x100, so the third one, the H.264 video of programme B,
    // is on 0x102. The numbers are in hex because no --numeric is given.
    EXPECT_NE(r.out.find("SDT PID:0x11, TblID:0x42"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("VIDEO PID:0x102, StrmTyp:0x1B"), std::string::npos) << r.out;
}

// ---- ffmpeg-made files: joins, sampling, standard input, the whole-file check ---------------------

// A 1.538 Mbit/s programme of `seconds` (MPEG-2 video on PID 0x100, MP2 audio on 0x101).
void MakeProgramme(const std::string& path, int seconds) {
    const std::string make =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=1000 -t " +
        std::to_string(seconds) + " -c:v mpeg2video -c:a mp2 -muxrate 1538k -f mpegts '" + path + "'";
    // A failed ASSERT in a helper returns from the helper only, and the test goes on. The callers
    // therefore check what they read afterwards: its size, or the number of drops made from it.
    ASSERT_EQ(std::system(make.c_str()), 0);
}

// A file that cannot be opened gives an empty result, not an error.
Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of a numeric key's first occurrence after `after` in our JSON (one key per line).
double JsonNumber(const std::string& json, const std::string& key, size_t after = 0) {
    // The value starts after the key, its two quotes, the colon and the space, hence size + 4: for
    // "pid" that is 7 characters. atof stops at the comma. A key that is absent gives -1, while a
    // null reads as 0, so use this only where a null cannot be taken for a real zero.
    const size_t at = json.find("\"" + key + "\": ", after);
    if (at == std::string::npos) return -1;
    return std::atof(json.c_str() + at + key.size() + 4);
}

TEST(AnalyzeCommand, FfmpegFilesJoinedSampledAndPiped) {
    if (!Have("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    test::TempDir dir;
    const std::string onePath = dir.File("one.ts");
    MakeProgramme(onePath, 6);
    const Bytes one = ReadAll(onePath);
    // Six seconds at 1.538 Mbit/s are about 1.15 MB. The check also keeps the write loop below
    // from running forever, since its step is the size of this file.
    ASSERT_GT(one.size(), 100000u);

    // Joined copies have the rate of one copy: the joins are not part of any PCR run.
    for (int copies : {1, 2, 10}) {
        SCOPED_TRACE(copies);
        Bytes joined;
        for (int i = 0; i < copies; ++i) joined.insert(joined.end(), one.begin(), one.end());
        const std::string path = dir.Write("joined" + std::to_string(copies) + ".ts", joined);
        const CommandRun r = Analyze({"--analyze", path, "--json"});
        ASSERT_EQ(r.rc, 0) << r.err;
        EXPECT_NEAR(JsonNumber(r.out, "rate_bps"), 1.538e6, 1.538e6 * 0.005) << r.out;
    }

    // A 1 GB file (sparse after its first 13 MB of programme) says that it was sampled.
    {
        const std::string path = dir.File("big.ts");
        {
            // The inner block closes the stream before the file is given its final length; data
            // still in the buffer would otherwise be written after the truncate.
            std::ofstream out(path, std::ios::binary);
            for (size_t written = 0; written < 13'000'000; written += one.size())
                out.write(reinterpret_cast<const char*>(one.data()), std::streamsize(one.size()));
        }
        ASSERT_EQ(::truncate(path.c_str(), 1'000'000'128), 0);  // a whole number of packets
        const CommandRun text = Analyze({"--analyze", path});
        ASSERT_EQ(text.rc, 0) << text.err;
        EXPECT_NE(text.out.find("File: " + path + ", 1,000,000,128 bytes (1.00 GB)\n"), std::string::npos) << text.out;
        // The sample of 60,001 packets is 11,280,188 bytes long, so it ends inside the 13 MB of
        // real programme and does not reach the zeros behind it.
        EXPECT_NE(text.out.find("Analysed: the first 60,001 packets of 5,319,149 (a sample; the counts below are of "
                                "that part)\n"),
                  std::string::npos)
            << text.out;
        EXPECT_NE(text.out.find("Tree (packet counts of the analysed part):\n"), std::string::npos);
        const CommandRun json = Analyze({"--analyze", path, "--json"});
        EXPECT_NE(json.out.find("\"analysed_packets\": 60001,"), std::string::npos);
        EXPECT_NE(json.out.find("\"sampled\": true"), std::string::npos);
    }

    // Standard input gives what the file gives, with and without --full.
    {
        Bytes ten;
        // Ten copies are about 11.5 MB, just over the 60,001 packets of a sample, so that standard
        // input is tested with a stream that gets sampled too.
        for (int i = 0; i < 10; ++i) ten.insert(ten.end(), one.begin(), one.end());
        const std::string path = dir.Write("ten.ts", ten);
        for (const bool full : {false, true}) {
            SCOPED_TRACE(full);
            std::vector<std::string> args = {"--analyze", path, "--json", "--standard", "DVB"};
            if (full) args.push_back("--full");
            const CommandRun fromFile = Analyze(args);
            // Index 1 is the file name; "-" in its place selects the stream passed as the fourth
            // argument, which holds the same bytes.
            args[1] = "-";
            std::ifstream in(path, std::ios::binary);
            std::ostringstream out, err;
            ASSERT_EQ(RunAnalyzeCommand(args, out, err, in), 0) << err.str();
            const std::string name = path.substr(path.rfind('/') + 1);
            std::string expected = fromFile.out;
            // The file's name appears in two places, as the path and in the label of the tree's
            // root, where its quotes are escaped inside a JSON string. With both replaced by "-",
            // the two outputs must be equal to the last character.
            for (const std::string& from : {"\"path\": \"" + path + "\"", "TS \\\"" + name + "\\\""}) {
                const size_t at = expected.find(from);
                ASSERT_NE(at, std::string::npos) << from;
                expected.replace(at, from.size(), from[0] == '"' ? "\"path\": \"-\"" : "TS \\\"-\\\"");
            }
            EXPECT_EQ(out.str(), expected);
            EXPECT_NE(expected.find("\"sampled\": true"), std::string::npos);
        }
    }
}

// --full against a count the test makes itself: every 50th video packet dropped is one continuity
// error each (the drop of a packet without payload, or of the last one, is none), and nothing else.
TEST(AnalyzeCommand, FullCountsTheDroppedVideoPackets) {
    if (!Have("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    test::TempDir dir;
    const std::string source = dir.File("source.ts");
    MakeProgramme(source, 8);
    const Bytes in = ReadAll(source);
    ASSERT_EQ(in.size() % 188, 0u);
    Bytes kept;
    uint64_t video = 0, expected = 0;
    bool pendingDrop = false;
    for (size_t at = 0; at < in.size(); at += 188) {
        const uint8_t* p = &in[at];
        const int pid = (p[1] & 0x1F) << 8 | p[2];
        const bool payload = p[3] & 0x10;
        if (pid == 0x100) {
            // The continuity counter goes up only on packets with payload, so a gap shows at the
            // next kept one that has payload. Example: video packet 50 is dropped with its
            // payload, packet 51 carries payload and adds one to expected. A drop with no payload
            // packet after it is never counted.
            if (payload && pendingDrop) ++expected, pendingDrop = false;
            if (++video % 50 == 0) {
                // A dropped packet without payload leaves the flag as it was, since its loss
                // breaks no count.
                pendingDrop |= payload;
                continue;
            }
        }
        kept.insert(kept.end(), p, p + 188);
    }
    // With no drops counted, the comparison at the end could pass on zero against zero.
    ASSERT_GT(expected, 10u);
    const std::string path = dir.Write("dropped.ts", kept);
    const CommandRun r = Analyze({"--analyze", path, "--json", "--full"});
    ASSERT_EQ(r.rc, 0) << r.err;
    const size_t pids = r.out.find("\"pids\": [");
    ASSERT_NE(pids, std::string::npos) << r.out;
    uint64_t videoErrors = 0, otherErrors = 0;
    for (size_t at = r.out.find("\"pid\": ", pids); at != std::string::npos; at = r.out.find("\"pid\": ", at + 1)) {
        // The search has run past the PID list once the tree begins, and anything found from there
        // on is not a row of the list.
        if (r.out.find("\"tree\"") < at) break;
        const int pid = int(JsonNumber(r.out, "pid", at));
        // Both counts are taken from the first match after this "pid" key, so they must follow it
        // within the same entry.
        const auto errors = uint64_t(JsonNumber(r.out, "continuity_errors", at));
        (pid == 0x100 ? videoErrors : otherErrors) += errors;
        EXPECT_EQ(JsonNumber(r.out, "transport_errors", at), 0);
    }
    EXPECT_EQ(videoErrors, expected);
    EXPECT_EQ(otherErrors, 0u);
    // The same figures in the text.
    const CommandRun text = Analyze({"--analyze", path, "--full", "--numeric", "dec"});
    EXPECT_NE(text.out.find("CC err"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace orbitrax::analysis
