/*
 * Opens generated streams, raw bytes and presets through the document and checks what reaches the
 * instrument's settings. The fixture's document holds the shared instrument and a temporary
 * folder, so a call on the document is checked both on its own getters and on the instrument.
 * Opening measures the file, describes it and sets packet size, positions and default rate;
 * whether the file also becomes the instrument's current file depends on its size. Record names
 * are tested with a replaced date and a replaced existence check, so those cases need neither the
 * real clock nor real files.
 */
#include "orbitrax/app/CKivaDoc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <vector>

#include "InstrumentFixture.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"

namespace {

using test::Bytes;

// The length is in bytes and need not be a multiple of the packet unit: 103999 bytes hold 553
// whole packets of 188 and a tail of 35 bytes.
Bytes TsAtRate(size_t bytes, double mbps, size_t unit = 188) { return test::ProgrammeAtRate(bytes, mbps, unit); }

struct DocFixture : InstrumentFixture {
    // Declared before the document, whose initialiser takes the folder's path; in reverse order
    // the document is also destroyed before the folder.
    test::TempDir dir;
    CKivaDoc doc{inst, dir.Path()};
};

TEST(CKivaDoc, OpensDescribesAndAppliesATsFile) {
    DocFixture f;
    // The packets are plain 188-byte ones, and the stream type expected after opening is the
    // standard chosen here, so it has to be set before the file is opened.
    f.inst.SetStandard(ts::StreamType::Dvb);
    const std::string path = f.dir.Write("clip.trp", TsAtRate(188 * 1000, 3.0));
    ASSERT_EQ(f.doc.OpenDataFile(path), kDocOk);
    EXPECT_EQ(f.doc.WindowTitle(), "clip.trp - Orbitrax");
    EXPECT_EQ(f.inst.CurrentFile(), path);
    EXPECT_EQ(f.inst.Settings().m_dataFolder, f.dir.Path());
    EXPECT_EQ(f.inst.PlayStreamType(), ts::StreamType::Dvb);
    EXPECT_EQ(f.inst.Settings().m_packetSize, 188);
    EXPECT_EQ(f.inst.Settings().m_sync, orbitrax::PlaySync::TsPacket);
    // 3 Mbit/s = 27 x 1/9
    EXPECT_EQ(f.doc.DefaultRateNum(), 1u);
    EXPECT_EQ(f.doc.DefaultRateDen(), 9u);
    EXPECT_EQ(f.inst.Settings().m_defaultRateNum, 1u);
    EXPECT_EQ(f.inst.Settings().m_defaultRateDen, 9u);
    EXPECT_EQ(f.inst.Settings().m_isdbtFile, 0);
    EXPECT_EQ(f.inst.Settings().m_positionUnit, PositionUnit::Packets);
    EXPECT_EQ(f.inst.Settings().m_startPos, 0u);
    // Positions count from zero and the stop position is inclusive: 188000 bytes / 188 = 1000
    // packets, so the last one is 999.
    EXPECT_EQ(f.inst.Settings().m_stopPos, 999u);
    EXPECT_EQ(f.inst.Settings().m_lastPos, 999u);
    EXPECT_EQ(f.inst.Settings().m_pcrStressOn, 0);
    EXPECT_EQ(f.doc.Description().rootText, "TS \"clip.trp\", Packets:1000");
    ASSERT_EQ(f.doc.Description().items.size(), 1u);
    EXPECT_EQ(f.doc.Description().items[0].label, "PAT PID:0x0, TblID:0x0, TSID:0x1, Prg:1");
    ASSERT_EQ(f.doc.PcrPids().entries.size(), 1u);
    EXPECT_EQ(f.doc.PcrPids().entries[0].pid, 0x101);
}

// A file too small to play is described, but neither it nor the file open before it is the instrument's
// data file afterwards: a Play asks for a file instead of playing the wrong one.
TEST(CKivaDoc, SmallFileIsDescribedButTooSmallToPlayAndNothingIsSelected) {
    DocFixture f;
    // The limit for playing lies between these two files: 104000 bytes are accepted and 103999 are
    // refused, although both hold 553 whole packets. The size in bytes decides, not the packet
    // count.
    const std::string enough = f.dir.Write("enough.ts", TsAtRate(104000, 3.0));
    ASSERT_EQ(f.doc.OpenDataFile(enough), kDocOk);
    EXPECT_EQ(f.inst.CurrentFile(), enough);
    const std::string path = f.dir.Write("short.ts", TsAtRate(103999, 3.0));
    EXPECT_EQ(f.doc.OpenDataFile(path), kDocFileTooSmall);
    EXPECT_EQ(f.doc.FileSize(), 103999);
    EXPECT_EQ(f.doc.Description().rootText, "TS \"short.ts\", Packets:553");
    // A refused file still leaves its range in the settings: 553 packets give a last position of
    // 552. The empty current file is what keeps it from being played.
    EXPECT_EQ(f.inst.Settings().m_stopPos, 552u);
    EXPECT_EQ(f.inst.CurrentFile(), "");
    EXPECT_EQ(f.doc.DataPath(), path);  // the document keeps the name, as a preset does
    EXPECT_EQ(f.inst.StartPlay(PlayFileFacts{}), kNoDataFile);
    EXPECT_EQ(f.doc.OpenDataFile(enough), kDocOk);
    EXPECT_EQ(f.inst.CurrentFile(), enough);
    // A failed open clears the selection too, so the good file opened just before does not stay
    // current.
    EXPECT_EQ(f.doc.OpenDataFile(f.dir.Path() + "/none.ts"), kDocNoFile);
    EXPECT_EQ(f.inst.CurrentFile(), "");
}

TEST(CKivaDoc, MissingOrEmptyPathAndUnmeasuredRate) {
    DocFixture f;
    EXPECT_EQ(f.doc.OpenDataFile(""), kDocNoFile);
    EXPECT_EQ(f.doc.OpenDataFile(f.dir.Path() + "/none.ts"), kDocNoFile);
    EXPECT_TRUE(f.doc.Description().rootText.empty());

    // Raw data: Non TS, whole file in bytes, no restamping.
    Bytes raw(200000, 0x5A);
    // The filler 0x5A differs from the transport stream sync byte 0x47, so no packet grid can be
    // found. The size then counts in bytes: 200000 is 0x30D40, and the last position is 199999.
    ASSERT_EQ(f.doc.OpenDataFile(f.dir.Write("raw.bin", raw)), kDocOk);
    EXPECT_EQ(f.inst.PlayStreamType(), ts::StreamType::NonTs);
    EXPECT_EQ(f.inst.Settings().m_packetSize, 0);
    EXPECT_EQ(f.inst.Settings().m_sync, orbitrax::PlaySync::NonTs);
    EXPECT_EQ(f.inst.Settings().m_update, 0);
    EXPECT_EQ(f.inst.Settings().m_positionUnit, PositionUnit::Bytes);
    EXPECT_EQ(f.inst.Settings().m_stopPos, 199999u);
    EXPECT_EQ(f.doc.Description().rootText, "Non TS \"raw.bin\", FileSize:0x30D40");
    // 27 Mbit/s for free-form data.
    EXPECT_EQ(f.doc.DefaultRateNum(), 1u);
    EXPECT_EQ(f.doc.DefaultRateDen(), 1u);
}

TEST(CKivaDoc, PartialTsPlaysOnTheInternalClock) {
    DocFixture f;
    // An external clock is chosen first so that the Internal value checked below proves that
    // opening the file changed it.
    f.inst.SetClockSource(orbitrax::ClockSource::ExtParallel);
    ASSERT_EQ(f.doc.OpenDataFile(f.dir.Write("p.ts", TsAtRate(192 * 1000, 6.0, 192))), kDocOk);
    EXPECT_EQ(f.inst.PlayStreamType(), ts::StreamType::PartialTs);
    EXPECT_EQ(f.inst.Settings().m_packetSize, 192);
    EXPECT_EQ(f.inst.Settings().m_clockSource, orbitrax::ClockSource::Internal);
    EXPECT_EQ(f.inst.Settings().m_update, 0);
    // The rate is a fraction of 27 Mbit/s: 6 / 27 = 2/9.
    EXPECT_EQ(f.doc.DefaultRateNum(), 2u);
    EXPECT_EQ(f.doc.DefaultRateDen(), 9u);
}

TEST(CKivaDoc, SetExtensionDecidesPresetOrDataFile) {
    DocFixture f;
    const std::string data = f.dir.Write("a.trp", TsAtRate(188 * 1000, 3.0));
    ASSERT_EQ(f.doc.OpenDataFile(data), kDocOk);
    EXPECT_EQ(f.doc.SaveDocument(data), kDocNoFile);  // never a preset into the data file
    const std::string preset = f.dir.Path() + "/state.set";
    ASSERT_EQ(f.doc.SaveDocument(preset), kDocOk);
    // Changes the live state after saving. Loop reading 1 again further down can then come from
    // nothing but the preset.
    f.inst.SetLoop(false);
    // The same bytes under ".SET" are a data file (one of 188-byte packets here), not a preset.
    const std::string upper = f.dir.Write("copy.SET", TsAtRate(188 * 1000, 3.0));
    EXPECT_EQ(f.doc.OpenDocument(upper), kDocOk);
    EXPECT_EQ(f.doc.DataPath(), upper);
    EXPECT_EQ(f.doc.Description().rootText, "TS \"copy.SET\", Packets:1000");
    // ".set" is the preset: the saved state and its data path come back.
    EXPECT_EQ(f.doc.OpenDocument(preset), kDocOk);
    EXPECT_EQ(f.inst.Settings().m_loop, 1);
    EXPECT_EQ(f.doc.DataPath(), data);
    EXPECT_EQ(f.inst.Settings().m_presetFolder, f.dir.Path());
}

TEST(CKivaDoc, CloseSavesTheLastState) {
    DocFixture f;
    // The state goes into the folder given to the document's constructor, under a fixed name.
    ASSERT_EQ(f.doc.CloseDocument(), 0);
    EXPECT_EQ(access((f.dir.Path() + "/ZarCurrent.set").c_str(), F_OK), 0);
}

TEST(CKivaDoc, NextRecordFileName) {
    DocFixture f;
    std::set<std::string> present;
    // The set is captured by reference, so a name inserted later counts as an existing file from
    // then on.
    f.doc.SetFileExists([&](const std::string& p) { return present.count(p) > 0; });
    f.doc.SetToday([] {
        std::tm t{};
        // The month in std::tm counts from 0 and the year from 1900, so this is 5 December 2026
        // and the names begin with 20261205.
        t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 5;
        return t;
    });
    f.inst.SetCurrentFile("E:\\streams\\x.trp");  // data folder E:\streams
    EXPECT_EQ(f.doc.NextRecordFileName(), "E:\\streams\\2026120500.trp");
    EXPECT_EQ(f.doc.RecordPath(), "E:\\streams\\2026120500.trp");
    present.insert("E:\\streams\\2026120500.trp");
    present.insert("E:\\streams\\2026120501.trp");
    // Numbers 00 and 01 are taken, so the search moves on to the first free one, 02.
    EXPECT_EQ(f.doc.NextRecordFileName(), "E:\\streams\\2026120502.trp");
    for (int n = 0; n < 5000; ++n) {
        char name[64];
        // The width of two is a minimum: the names run from 00 to 99 and then from 100 to 4999.
        // With all of them taken the search ends with an empty name instead of running on.
        std::snprintf(name, sizeof name, "E:\\streams\\20261205%02d.trp", n);
        present.insert(name);
    }
    EXPECT_EQ(f.doc.NextRecordFileName(), "");

    // Named in Play mode, the record file leaves the data file in use alone.
    f.doc.SetRecordFile("D:\\cap\\match.ts");
    EXPECT_EQ(f.inst.CurrentFile(), "E:\\streams\\x.trp");
    EXPECT_EQ(f.doc.RecordPath(), "D:\\cap\\match.ts");

    // A chosen file is handed out while it does not exist; then numbered names of its stem.
    f.inst.SetSystemMode(SystemMode::Record);
    f.doc.SetRecordFile("D:\\cap\\match.ts");
    EXPECT_EQ(f.inst.CurrentFile(), "D:\\cap\\match.ts");
    EXPECT_EQ(f.inst.Settings().m_dataFolder, "D:\\cap");
    EXPECT_EQ(f.doc.RecordChoice(), "D:\\cap\\match.ts");
    EXPECT_EQ(f.doc.NextRecordFileName(), "D:\\cap\\match.ts");
    present.insert("D:\\cap\\match.ts");
    // The numbered name keeps the folder and the stem but not the extension: match.ts becomes
    // match00.trp.
    EXPECT_EQ(f.doc.NextRecordFileName(), "D:\\cap\\match00.trp");
}

}  // namespace
