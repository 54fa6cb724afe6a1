#include "orbitrax/analysis/AnalyzeCommand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

struct CommandRun {
    int rc;
    std::string out, err;
};

CommandRun Analyze(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int rc = RunAnalyzeCommand(args, out, err);
    return {rc, out.str(), err.str()};
}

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
        EXPECT_EQ(r.err.rfind(std::string(c.problem) + "\n", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("usage: orbitrax --analyze FILE"), std::string::npos);
        EXPECT_TRUE(r.out.empty());
    }
}

// The options come in any order, and the names of standards and number formats in any case.
TEST(AnalyzeCommand, OptionsInAnyOrderAndNamesInAnyCase) {
    TempFile file(Small().Units());
    const CommandRun reference =
        Analyze({"--analyze", file.Path(), "--standard", "DVB", "--numeric", "dec", "--json"});
    ASSERT_EQ(reference.rc, 0) << reference.err;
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

TEST(AnalyzeCommand, MissingFileGivesTheInstrumentsText) {
    const CommandRun r = Analyze({"--analyze", "/nonexistent/x.trp"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "File not Open. : \"/nonexistent/x.trp\"\n");
    EXPECT_TRUE(r.out.empty());
}

TEST(AnalyzeCommand, TextSummaryAndTree) {
    TempFile f(Small().Units(188, 0, 100));
    const CommandRun r = Analyze({"--analyze", f.Path(), "--standard", "MPEG2", "--numeric", "dec"});
    ASSERT_EQ(r.rc, 0) << r.err;
    const std::string name = f.Path().substr(f.Path().rfind('/') + 1);
    const std::string expected =
        "Format: MPEG2\n"
        "Packet size: 188\n"
        "Start offset: 100\n"
        "Rate: 0.601600 Mbit/s\n"  // 16 packets in 40 ms
        "Packets: 20\n"
        "\n"
        "TS \"" +
        name +
        "\", Packets:20\n"
        "  PAT PID:0, TblID:0, TSID:3, Prg:1\n"
        "    PMT PID:256, TblID:2, PrgNo:1\n"
        "      VIDEO PID:257, StrmTyp:2\n"
        "      PCR PID:257\n";
    EXPECT_EQ(r.out, expected);
}

TEST(AnalyzeCommand, JsonSummaryAndEntries) {
    TempFile f(Small().Units());
    const CommandRun r = Analyze({f.Path(), "--json", "--standard", "DVB"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("\"summary\": {\"format\": \"DVB\", \"packetSize\": 188, \"startOffset\": 0, "
                         "\"rate\": 0.601600, \"packetCount\": 20}"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("{\"index\": 2, \"typeName\": \"PMT\", \"type\": 2, \"pid\": 256, \"tableId\": 2, "
                         "\"programNumber\": 1, \"version\": 0, \"packets\": 5, \"sections\": 5, "
                         "\"scrambling\": 0, \"parent\": 1, \"icon\": 4, "
                         "\"label\": \"PMT PID:0x100, TblID:0x2, PrgNo:0x1\"}"),
              std::string::npos)
        << r.out;
}

// ---- against a muxer nobody here wrote ---------------------------------------------------------

bool Have(const char* tool) {
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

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
            programs.push_back({});
            programs.back().number = std::stoi(value);
        } else if (programs.empty()) {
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
            if (key == "id") s.pid = int(std::stoul(value, nullptr, 16));
        }
    }
    return programs;
}

TEST(AnalyzeCommand, AgreesWithFfprobeOnAnFfmpegStream) {
    if (!Have("ffmpeg") || !Have("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    TempFile f(".ts");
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
    ASSERT_EQ(a.AnalyzeFile(f.Path(), int64_t(st.st_size), ts::StreamType::Dvb), 1);
    const auto& programs = a.Tables().Programs();
    ASSERT_EQ(programs.size(), expected.size());
    const std::map<std::string, std::pair<std::vector<int>, uint16_t>> codecs = {
        {"mpeg2video", {{0x02}, EntryType::VIDEO}},
        {"h264", {{0x1B}, EntryType::VIDEO}},
        {"mp2", {{0x03, 0x04}, EntryType::AUDIO}},
        {"aac", {{0x0F, 0x11}, EntryType::AUDIO_AAC}},
    };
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
            for (const StreamEntry& entry : a.Tables().Entries()) {
                found |=
                    entry.pid == p.streams[k].pid && entry.type == codec->second.second && entry.packets > 0;
            }
            EXPECT_TRUE(found) << e.streams[k].codecName;
        }
    }
    // PCR-derived rate against the muxer's rate and ffprobe's whole-file figure.
    EXPECT_NEAR(a.Summary().rate, 1.5, 0.015);
    ASSERT_GT(ffprobeRate, 0);
    EXPECT_NEAR(a.Summary().rate, ffprobeRate / 1e6, 0.05 * ffprobeRate / 1e6);

    const CommandRun r = Analyze({"--analyze", f.Path(), "--standard", "DVB"});
    ASSERT_EQ(r.rc, 0);
    EXPECT_NE(r.out.find("SDT PID:0x11, TblID:0x42"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("VIDEO PID:0x102, StrmTyp:0x1B"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace orbitrax::analysis
