/*
 * Runs the command-line entry point with lists of arguments and checks the exit code and the two
 * text streams it writes to. Apart from refused arguments and failing files, one test follows the
 * whole chain, in which the commands read what earlier ones wrote: a saved configuration is
 * multiplexed, the multiplex is split, and info describes the results. The calls in that test
 * therefore depend on their order.
 */
#include "plexor/ui/BatchCommand.h"

#include <gtest/gtest.h>

#include <sstream>

#include "plexor/core/CfgFile.h"
#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"
#include "tests/plexor/core/PlexorTestSupport.h"

namespace plexor::ui {
namespace {

using namespace plexor::test;

struct Outcome {
    int code;
    std::string out, err;
};

Outcome Batch(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = RunBatchCommand(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(BatchCommand, BadUsageEndsWithTwo) {
    // Among the rules covered are an option without its value or given twice, a missing
    // --output-dir and an ID beyond 16 bits. --config 0 is a usage error for any file, while
    // --config 2 on a file with one configuration, tested below, is a failure of the run.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"mux"},
        {"mux", "a.cfg", "b.cfg"},
        {"mux", "a.cfg", "--output"},
        {"mux", "a.cfg", "--output", "x", "--output", "y"},
        {"demux", "in.trp"},
        {"demux", "in.trp", "--output-dir", "d", "--config", "0"},
        {"demux", "in.trp", "--output-dir", "d", "--ts", "0x10000"},
        {"demux", "in.trp", "--output-dir", "d", "--ts", "zz"},
        {"info"},
        {"info", "a", "--bogus"},
    };
    for (const auto& args : cases) {
        const Outcome o = Batch(args);
        EXPECT_EQ(o.code, kExitUsage) << (args.empty() ? "" : args[0]);
        EXPECT_NE(o.err.find("usage: plexor mux"), std::string::npos);
    }
    EXPECT_TRUE(IsBatchCommand({"info", "x"}));
    // A bare path is not a command, even when it names a configuration file.
    EXPECT_FALSE(IsBatchCommand({"/some/file.cfg"}));
    EXPECT_EQ(Batch({"--help"}).code, kExitDone);
}

TEST(BatchCommand, MuxDemuxAndInfoOverOneConfiguration) {
    TempDir dir;
    MixedMux m = MakeMixedMux(dir, 6);
    ScriptedUi ui;
    ASSERT_EQ(SaveCfgFile(dir.File("mixed.cfg"), m.doc, ui), kCfgOk);

    // Well-formed arguments can still end as a usage error: the output may be named by the
    // configuration or by --output, and here neither does so.
    Outcome o = Batch({"mux", dir.File("mixed.cfg")});
    EXPECT_EQ(o.code, kExitUsage);  // the configuration names no output
    o = Batch({"mux", dir.File("mixed.cfg"), "--output", dir.File("mux.trp")});
    ASSERT_EQ(o.code, kExitDone) << o.err;
    EXPECT_NE(o.err.find(msg::kFillDummyQuestion), std::string::npos);  // answered OK, and said so
    EXPECT_EQ(ReadFile(dir.File("mux.trp")).size(), 6u * kSuperFrameBytes);

    // --ts takes several IDs, in hexadecimal or decimal; TS1 is not among them and gets no file.
    // The sizes follow from the slots: 12 * 8 * 6 * 204 = 117504 bytes for TS2, and half of that
    // for TS3 with its 6 slots.
    o = Batch({"demux", dir.File("mux.trp"), "--output-dir", dir.File("out"), "--ts", "0x4011", "16402"});
    ASSERT_EQ(o.code, kExitDone) << o.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out/TS1.trp")));
    EXPECT_EQ(ReadFile(dir.File("out/TS2.trp")).size(), 12u * 8 * 6 * 204);
    EXPECT_EQ(ReadFile(dir.File("out/TS3.trp")).size(), 6u * 8 * 6 * 204);  // 16402 = 0x4012

    o = Batch({"demux", dir.File("mux.trp"), "--output-dir", dir.File("out"), "--ts", "0x4444"});
    EXPECT_EQ(o.code, kExitFailed);
    EXPECT_NE(o.err.find("no TS with the ID 0x4444"), std::string::npos);
    o = Batch({"demux", dir.File("mux.trp"), "--output-dir", dir.File("out"), "--config", "2"});
    EXPECT_EQ(o.code, kExitFailed);

    o = Batch({"info", dir.File("mux.trp")});
    ASSERT_EQ(o.code, kExitDone) << o.err;
    EXPECT_NE(o.out.find("Kind: M-TMCC"), std::string::npos);
    // Six super-frames of about 11.07 ms give 66.4 ms, shown as 066.
    EXPECT_NE(o.out.find("TMCC : 00, 00:00:00:000, 00:00:00:066,    6"), std::string::npos);
    EXPECT_NE(o.out.find("TS2 : 00:00:00:066,  6, \"\", 12, 0x4011"), std::string::npos);
    o = Batch({"info", dir.File("mixed.cfg"), "--json"});
    ASSERT_EQ(o.code, kExitDone) << o.err;
    EXPECT_NE(o.out.find("\"kind\": \"configuration\""), std::string::npos);
    EXPECT_NE(o.out.find("\"tsId\": 16401, \"path\": \"" + dir.File("b.trp") + "\", \"contractSlots\": 12"), std::string::npos);
    o = Batch({"info", dir.File("out/TS2.trp"), "--json"});
    ASSERT_EQ(o.code, kExitDone) << o.err;
    EXPECT_NE(o.out.find("\"kind\": \"S-TMCC\""), std::string::npos);
    EXPECT_NE(o.out.find("\"tsId\": 16401"), std::string::npos);
    EXPECT_NE(o.out.find("\"hq\": {\"mode\": 4, \"slots\": 8}, \"lq\": {\"mode\": 1, \"slots\": 4}"), std::string::npos);
    o = Batch({"info", dir.File("a.trp")});
    ASSERT_EQ(o.code, kExitDone) << o.err;
    EXPECT_NE(o.out.find("Kind: TS\n"), std::string::npos);
    EXPECT_NE(o.out.find("Packet size: 188"), std::string::npos);
}

TEST(BatchCommand, FailuresEndWithOneAndTheirMessage) {
    TempDir dir;
    WriteFile(dir.File("bad.cfg"), {0x03, 'C', 'F', 'G', 1, 0, 0, 0});
    WriteFile(dir.File("zeros.trp"), std::vector<uint8_t>(5000, 0));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The first mux row has no --output, yet the missing configuration is what gets reported, so
    // the file is read before an output is demanded. The same zero-filled file gives two messages:
    // demux misses the TMCC, info the sync bytes.
    const Case cases[] = {
        {{"mux", dir.File("gone.cfg")}, msg::WithPath(msg::kCfgReadFailed, dir.File("gone.cfg"))},
        {{"mux", dir.File("bad.cfg"), "--output", dir.File("o.trp")}, msg::WithPath(msg::kCfgBadFormat, dir.File("bad.cfg"))},
        {{"demux", dir.File("zeros.trp"), "--output-dir", dir.Path()}, msg::kCannotGetTmcc},
        {{"info", dir.File("gone.trp")}, msg::WithPath(msg::kFileNotFound, dir.File("gone.trp"))},
        {{"info", dir.File("zeros.trp")}, msg::kNoSyncByte},
    };
    for (const auto& c : cases) {
        const Outcome o = Batch(c.args);
        EXPECT_EQ(o.code, kExitFailed) << c.args[1];
        // Compared as a whole, so nothing but this one line may reach err.
        EXPECT_EQ(o.err, "plexor: " + c.message + "\n") << c.args[1];
    }
}

}  // namespace
}  // namespace plexor::ui
