#include "orbitrax/app/PresetFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "InstrumentFixture.h"
#include "orbitrax/engine/WindowMessages.h"
#include "orbitrax/app/PresetRecord.h"
#include "platform/MessageQueue.h"

namespace {

namespace fs = std::filesystem;

// A CInstrument with a main window on the test thread that records what it is sent, and a folder.
class PresetLoadTest : public ::testing::Test, public InstrumentFixture {
protected:
    void SetUp() override {
        // The process number keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("settings-preset-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        inst.SetMainWindow(&window);
    }
    void TearDown() override {
        // The instrument sits in a base class and outlives `window`, so it must let go of the
        // pointer before the window is destroyed.
        inst.SetMainWindow(nullptr);
        fs::remove_all(dir);
    }
    std::string PathOf(const char* name) const { return (dir / name).string(); }

    // Writes a preset of `rec` (header with dataPath) straight to a file.
    std::string WriteFile(const char* name, const PresetRecord& rec, const std::string& dataPath = {}) {
        // The bytes are made from the record and not from the instrument, so a file can hold
        // values that the setters would refuse.
        const std::vector<uint8_t> bytes = WritePresetFile(dataPath, rec);
        const std::string path = PathOf(name);
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

    std::vector<std::string> sent;  // "cmd N" or "msg N wParam lParam"
    std::function<void()> onPlayMode;
    platform::MessageQueue window{[this](const platform::Message& m) -> intptr_t {
        if (m.msg == platform::WM_COMMAND) {
            sent.push_back("cmd " + std::to_string(m.wParam));
            if (m.wParam == orbitrax::kCmdPlayMode && onPlayMode) onPlayMode();
        } else if (m.msg != orbitrax::WM_STATUS_UPDATE) {
            sent.push_back("msg " + std::to_string(m.msg) + " " + std::to_string(m.wParam) + " " +
                           std::to_string(m.lParam));
        }
        return 0;
    }};
    fs::path dir;
};

TEST_F(PresetLoadTest, SaveAndLoadRestoreTheStateAndTheDataPath) {
    inst.SetOptionBoard(orbitrax::OptionBoard::Ieee1394);
    ASSERT_EQ(inst.SetPacketSize(204), 0);
    ASSERT_EQ(inst.SetStartStopPositions(5'000'000'000ull, 6'000'000'000ull), 0);
    ASSERT_EQ(inst.Ieee1394().SetPartialTs(false), 0);
    ASSERT_EQ(inst.SetTimePacketClock(CTimePacketClock(133'000'000'000'000'000ull)), 0);
    const PresetRecord saved = inst.CurrentRecord();
    const CTimePacketClock clock = inst.TimePacketClock();
    ASSERT_EQ(SavePresetFile(inst, PathOf("a.set"), "E:\\clip.trp"), 0);

    inst.ResetToDefaults();
    std::string dataPath;
    ASSERT_EQ(LoadPresetFile(inst, PathOf("a.set"), [&](const std::string& p) { dataPath = p; }), 0);
    EXPECT_EQ(dataPath, "E:\\clip.trp");
    EXPECT_EQ(inst.CurrentRecord(), saved);
    EXPECT_EQ(inst.TimePacketClock(), clock);
    EXPECT_EQ(inst.Settings().m_stopPos, 6'000'000'000ull);
}

TEST_F(PresetLoadTest, TimePacketClockSurvivesTwoSavesAndLoadsInAZoneWithDaylightSaving) {
    const char* old = std::getenv("TZ");
    // Copied into a string, because the pointer from getenv may no longer hold after setenv.
    const std::string saved = old ? old : "";
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    // 2026-07-01 12:00:00.1234567 UTC (summer time, two hours ahead).
    const uint64_t utc = (1'782'907'200ull + kFileTimeUnixEpochSeconds) * kFileTimeUnitsPerSecond + 1'234'567;
    ASSERT_EQ(inst.SetTimePacketClock(CTimePacketClock(utc)), 0);
    // The record keeps local time. Two hours of summer time are 2 * 3600 * 10,000,000 =
    // 72,000,000,000 units ahead of UTC.
    EXPECT_EQ(inst.CurrentRecord().timePacketClockLocal, utc + 2ull * 3600 * kFileTimeUnitsPerSecond);
    // The second round saves what the first one loaded, so a shift that happens once per save or
    // load would add up and be seen.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(SavePresetFile(inst, PathOf("t.set"), ""), 0);
        // Wipes the clock between save and load, so that the expected value can come only from the
        // file.
        ASSERT_EQ(inst.SetTimePacketClock(CTimePacketClock(0)), 0);
        ASSERT_EQ(LoadPresetFile(inst, PathOf("t.set")), 0);
        EXPECT_EQ(inst.TimePacketClock().Utc(), utc) << "round " << round;
    }
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST_F(PresetLoadTest, PlayModePresetSwitchesFirstAndItsFieldsOverrideTheAnalysis) {
    PresetRecord rec;
    rec.settings.m_packetSize = 208;
    rec.settings.m_lastPos = 77;
    rec.settings.m_clockSource = orbitrax::ClockSource::ExtRef27MHz;
    // The switch re-opens the data file; the analysis sets what it found.
    onPlayMode = [&] {
        inst.SetPacketSize(204);
        inst.SetLastPos(999);
        inst.SetIsdbtFile(true);
    };
    ASSERT_EQ(LoadPresetFile(inst, WriteFile("p.set", rec, "E:\\clip.trp")), 0);
    EXPECT_EQ(sent, std::vector<std::string>{"cmd 32825"});
    EXPECT_EQ(inst.Settings().m_packetSize, 208);
    EXPECT_EQ(inst.Settings().m_lastPos, 77u);
    EXPECT_EQ(inst.Settings().m_isdbtFile, 0);  // the record (version 3010) holds it too
    EXPECT_TRUE(engine.Called("clock 2"));
    EXPECT_FALSE(engine.Called("trigger 0"));  // Play mode leaves the trigger alone
}

TEST_F(PresetLoadTest, ATruncatedRecordKeepsWhatTheAnalysisGaveForTheFieldsItLacks) {
    PresetRecord rec;
    rec.settings.m_packetSize = 208;
    std::vector<uint8_t> bytes = WritePresetFile("", rec);
    // Header (13 bytes) and the record up to 8 bytes past the packet size: inside the rate ratio.
    bytes.resize(13 + 32 + 4 + 4 + 2);
    // Takes effect although the load fails later, because the switch comes before the fields are
    // read.
    onPlayMode = [&] { inst.SetLastPos(999); };
    const std::string path = PathOf("cut.set");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // There is no rollback: fields read before the end of the data stay in the settings. The steps
    // that pass settings to the engine are skipped.
    EXPECT_EQ(LoadPresetFile(inst, path), kArchiveEndOfFile);
    EXPECT_EQ(inst.Settings().m_packetSize, 208);  // read before the cut
    EXPECT_EQ(inst.Settings().m_lastPos, 999u);    // after the cut: what the switch left
    EXPECT_FALSE(engine.Called("clock 0"));        // no apply steps after a failure
}

TEST_F(PresetLoadTest, RecordModePresetAppliesTriggerBoardRulesAndSwitchesLast) {
    struct Case {
        const char* name;
        orbitrax::OptionBoard board;
        std::function<void(PresetRecord&)> change;
        std::vector<std::string> sent;
        std::vector<std::string> engineCalls;  // each must be among the engine's calls
        std::function<void()> check;
    };
    const Case cases[] = {
        {"no board forces the SPI source",
         orbitrax::OptionBoard::None,
         [](PresetRecord& r) {
             r.settings.m_recordFromSpi = false;
             r.settings.m_externalStartStop = TriggerEdge::Falling;
         },
         {"cmd 32775"},
         {"trigger 2", "clock 0"},
         [&] { EXPECT_TRUE(inst.Settings().m_recordFromSpi); }},
        {"BNC I/F turns LVDS into ECL",
         orbitrax::OptionBoard::BncIf,
         [](PresetRecord& r) {
             r.settings.m_level = orbitrax::SignalLevel::Lvds;
             r.settings.m_recordFromSpi = false;
             r.settings.m_externalStartStop = static_cast<TriggerEdge>(5);  // no edge this program knows
         },
         {"cmd 32775"},
         {"trigger 0"},
         [&] {
             EXPECT_EQ(inst.Settings().m_level, orbitrax::SignalLevel::Ecl);
             EXPECT_FALSE(inst.Settings().m_recordFromSpi);
         }},
        {"modulator channel",
         orbitrax::OptionBoard::IsdbtModulator,
         [](PresetRecord& r) { r.modulator.m_channel = 27; },
         {"msg " + std::to_string(orbitrax::WM_MODULATOR_CHANNEL) + " 0 27", "cmd 32775"},  // show channel 27
         {},
         {}},
        {"1394 disconnects",
         orbitrax::OptionBoard::Ieee1394,
         [](PresetRecord&) {},
         {"cmd 32775"},
         {"1394-disconnect"},
         [&] { EXPECT_FALSE(engine.Called("1394-play")); }},
        {"310M port applied again",
         orbitrax::OptionBoard::Smpte310m,
         [](PresetRecord& r) {
             r.smpte310m.m_vsb16 = true;
             r.settings.m_packetSize = 204;
         },
         {"cmd 32775"},
         {},
         [&] {
             EXPECT_EQ(inst.Settings().m_packetSize, 188);
             EXPECT_EQ(inst.Settings().m_rateDen, 3228u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inst.ResetToDefaults();
        inst.SetRecordMode(false);
        inst.SetOptionBoard(c.board);
        sent.clear();
        engine.calls.clear();
        PresetRecord rec;
        rec.settings.m_recordMode = 1;
        c.change(rec);
        ASSERT_EQ(LoadPresetFile(inst, WriteFile("r.set", rec)), 0);
        EXPECT_EQ(sent, c.sent);
        for (const auto& call : c.engineCalls) EXPECT_TRUE(engine.Called(call)) << call;
        if (c.check) c.check();
    }
}

TEST_F(PresetLoadTest, RamSourceNeedsABufferAndStressMarksTheTree) {
    std::vector<int> marked;
    inst.SetStressPidMarker([&](int pid, int pid2) { marked = {pid, pid2}; });
    PresetRecord rec;
    rec.settings.m_ramSource = 1;
    rec.settings.m_pcrStressOn = 1;
    rec.settings.m_pcrStressPid = 0x100;
    rec.settings.m_pcrStressPid2 = 0x101;
    // The allocation fails, but the load still returns 0. Only the RAM source falls back to 0, and
    // the later step that marks the stress PIDs is still carried out.
    engine.ramResult = -32755;
    ASSERT_EQ(LoadPresetFile(inst, WriteFile("ram.set", rec)), 0);
    EXPECT_EQ(inst.Settings().m_ramSource, 0);
    EXPECT_EQ(marked, (std::vector<int>{0x100, 0x101}));

    engine.ramResult = 0;
    ASSERT_EQ(LoadPresetFile(inst, WriteFile("ram.set", rec)), 0);
    EXPECT_EQ(inst.Settings().m_ramSource, 1);
    EXPECT_TRUE(engine.HasRamBuffer());
    rec.settings.m_ramSource = 0;
    // Loading a preset without the RAM source also gives back the buffer that the preset before it
    // allocated.
    ASSERT_EQ(LoadPresetFile(inst, WriteFile("disk.set", rec)), 0);
    EXPECT_FALSE(engine.HasRamBuffer());
}

TEST_F(PresetLoadTest, BadFilesFailCleanly) {
    EXPECT_EQ(LoadPresetFile(inst, PathOf("missing.set")), kPresetFileError);
    std::ofstream(PathOf("text.set")) << "not a preset";
    // The code of 'n' is 110, and only 11 more bytes follow in the file, so the data ends inside
    // the text.
    EXPECT_EQ(LoadPresetFile(inst, PathOf("text.set")), kArchiveEndOfFile);  // 'n' reads as a length
    PresetRecord rec;
    rec.settings.m_packetSize = 204;
    std::vector<uint8_t> bytes = WritePresetFile("", rec);
    const uint8_t version[] = {0x17, 0xFC, 0xFF, 0xFF};  // -1001, after the 13-byte header
    // Overwrites the first four bytes of the record, low byte first: 0xFFFFFC17 is -1001.
    std::copy(std::begin(version), std::end(version), bytes.begin() + 13);
    std::ofstream(PathOf("old.set"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_EQ(LoadPresetFile(inst, PathOf("old.set")), kArchiveBadIndex);
    // After three failed loads the settings are still the defaults, and no mode switch was sent:
    // each file was refused before that step.
    EXPECT_EQ(inst.Settings(), InstrumentSettings{});
    EXPECT_TRUE(sent.empty());

    ReportPresetLoadError(ui, kArchiveEndOfFile, "E:\\x.set");
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], std::string(ArchiveErrorText(kArchiveEndOfFile)) + " : \"E:\\x.set\"");
    EXPECT_EQ(SavePresetFile(inst, PathOf("no-such-folder/x.set"), ""), kPresetFileError);
}

TEST_F(PresetLoadTest, APacketSizeNoOutputCanHaveKeepsTheOneInUse) {
    // The player sizes its packet buffer from this field: -1 would ask for 4 GiB.
    struct Case {
        int32_t stored;
        int32_t expected;
    };
    // 189 shows that being near a valid size is not enough. 65536 would become 0 if cut to 16
    // bits, and 0 is itself accepted, so the check must see the full number.
    const Case cases[] = {{-1, 204}, {1, 204}, {189, 204}, {65536, 204}, {208, 208}, {0, 0}};
    for (const Case& c : cases) {
        inst.ResetToDefaults();
        // Differs from the default 188, so a kept value cannot be mistaken for a reset one.
        ASSERT_EQ(inst.SetPacketSize(204), 0);
        PresetRecord rec;
        rec.settings.m_recordMode = 1;
        rec.settings.m_packetSize = c.stored;
        // Lies after the packet size in the record, so a 7 here proves that reading went on past
        // the refused value.
        rec.settings.m_rateNum = 7;
        EXPECT_EQ(LoadPresetFile(inst, WriteFile("size.set", rec)), kArchiveOk) << c.stored;
        EXPECT_EQ(inst.Settings().m_packetSize, c.expected) << c.stored;
        EXPECT_EQ(inst.Settings().m_rateNum, 7u) << c.stored;  // the rest of the record is taken
    }
}

TEST_F(PresetLoadTest, AnAnalysisStandardOutsideMpeg2ToAtscKeepsTheOneInUse) {
    const int16_t stored[] = {-1, 4, 6, 7, 8, 300, 3, 0};
    for (const int16_t number : stored) {
        const auto s = static_cast<ts::StreamType>(number);
        inst.ResetToDefaults();
        ASSERT_EQ(inst.SetStandard(ts::StreamType::Dvb), 0);
        PresetRecord rec;
        rec.settings.m_recordMode = 1;
        rec.settings.m_standard = s;
        rec.settings.m_rateNum = 7;
        EXPECT_EQ(LoadPresetFile(inst, WriteFile("standard.set", rec)), kArchiveOk) << number;
        EXPECT_EQ(inst.Settings().m_standard, number >= 0 && number <= 3 ? s : ts::StreamType::Dvb) << number;
        EXPECT_EQ(inst.Settings().m_rateNum, 7u) << number;
    }
}

TEST_F(PresetLoadTest, EveryTruncationOrFlippedByteThroughTheInstrumentEndsCleanly) {
    PresetRecord rec;
    rec.settings.m_recordMode = 1;
    rec.settings.m_packetSize = 204;
    rec.settings.m_presetFolder = "F:\\presets";
    ArchiveWriter w;
    WritePresetRecord(w, rec);
    const std::vector<uint8_t> full = w.Bytes();
    // Adds up the bytes up to the end of the packet size: 30 before the folder text, 10 for the
    // text and 4 for the size itself, 44 in all. A cut at 43 bytes therefore keeps the default
    // 188, and one at 44 gives 204.
    const size_t packetSizeEnd = 4 + 2 + 4 + 16 + 3 + 1 + rec.settings.m_presetFolder.size() + 4;
    // Stops one short of the full length, so every reader gets an incomplete record and must
    // report the end of the data.
    for (size_t n = 0; n < full.size(); ++n) {
        inst.ResetToDefaults();
        sent.clear();
        ArchiveReader r(std::span(full.data(), n));
        ASSERT_EQ(inst.Serialize(r), kArchiveEndOfFile) << n;
        EXPECT_EQ(inst.Settings().m_packetSize, n >= packetSizeEnd ? 204 : 188) << n;
        EXPECT_TRUE(sent.empty()) << n;  // the Record-mode switch comes only after a whole record
    }
    // Single flipped bytes: any result, but always 0 or an archive error.
    for (size_t i = 0; i < full.size(); ++i) {
        // A fresh copy for each position, so exactly one byte is wrong at a time. XOR with a value
        // other than zero is sure to change it.
        std::vector<uint8_t> bad = full;
        bad[i] ^= 0xA5;
        ArchiveReader r(bad);
        const int rc = inst.Serialize(r);
        EXPECT_TRUE(rc == kArchiveOk || rc == kArchiveEndOfFile || rc == kArchiveBadIndex) << i << " " << rc;
    }
}

TEST_F(PresetLoadTest, AStressBeyondItsLimitsInAPresetKeepsTheStressInUse) {
    ASSERT_EQ(inst.SetPcrStress({.on = true, .pid = 0x100, .pattern = orbitrax::StressPattern::Saw, .amplitude = 27000,
                                 .period = 50}),
              0);
    const PcrStressSetting before = inst.Settings().PcrStress();
    struct Case {
        const char* name;
        int32_t amplitude, period;
    } cases[] = {
        {.name = "amplitude 2^31 - 1", .amplitude = INT32_MAX, .period = 100},
        {.name = "period 0", .amplitude = 1000, .period = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresetRecord rec = inst.CurrentRecord();
        rec.settings.m_pcrStressPattern = orbitrax::StressPattern::Saw;
        rec.settings.m_pcrStressAmplitude = c.amplitude;
        rec.settings.m_pcrStressPeriod = c.period;
        rec.settings.m_packetSize = 204;
        ArchiveWriter w;
        WritePresetRecord(w, rec);
        ArchiveReader r(w.Bytes());
        ASSERT_EQ(inst.Serialize(r), kArchiveOk);
        EXPECT_EQ(inst.Settings().PcrStress(), before);
        EXPECT_EQ(inst.Settings().m_packetSize, 204);  // the rest of the preset is taken
    }
}

// A preset that the instrument wrote before its settings took types (fixtures/every_field.set, dumped in
// every_field.set.txt): every stored field is away from its default, so a field read into the wrong place,
// or written back in another width, shows here.
TEST_F(PresetLoadTest, AFileWrittenBeforeLoadsFieldForFieldAndIsWrittenBackByteForByte) {
    const std::string fixture = std::string(ORBITRAX_APP_FIXTURES) + "/every_field.set";
    std::ifstream in(fixture, std::ios::binary);
    ASSERT_TRUE(in) << fixture;
    const std::vector<uint8_t> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(original.size(), 504u);

    inst.SetOptionBoard(orbitrax::OptionBoard::UnivIf);
    std::string dataPath;
    ASSERT_EQ(LoadPresetFile(inst, fixture, [&](const std::string& p) { dataPath = p; }), 0);
    EXPECT_EQ(dataPath, "D:\\streams\\in\\clip 01.trp");

    const InstrumentSettings& s = inst.Settings();
    EXPECT_EQ(s.m_standard, ts::StreamType::Atsc);
    EXPECT_TRUE(s.m_ramSource);
    EXPECT_TRUE(s.m_recordMode);
    EXPECT_EQ(s.m_numeric, orbitrax::analysis::NumericFormat::Octal);
    EXPECT_FALSE(s.m_overwrite);
    EXPECT_EQ(s.m_dataFolder, "D:\\streams\\in");
    EXPECT_EQ(s.m_presetFolder, "F:\\presets");
    EXPECT_EQ(s.m_packetSize, 204);
    EXPECT_EQ(s.m_rateNum, 4637u);
    EXPECT_EQ(s.m_rateDen, 6456u);
    EXPECT_EQ(s.m_pcrBase, 0x1'2345'6789ull);
    EXPECT_EQ(s.m_pcrExt, 299);
    EXPECT_EQ(s.m_clockSource, orbitrax::ClockSource::ExtRefIfft);
    EXPECT_TRUE(s.m_esRateFixed);
    EXPECT_FALSE(s.m_update);
    EXPECT_EQ(s.m_sync, orbitrax::PlaySync::NonTs);
    EXPECT_TRUE(s.m_autoPlay);
    EXPECT_TRUE(s.m_psyncOn);
    EXPECT_EQ(s.m_psyncInterval, 200);
    EXPECT_TRUE(s.m_dvalidOn);
    EXPECT_EQ(s.m_dvalidWidth, 150);
    EXPECT_EQ(s.m_positionUnit, PositionUnit::Bytes);
    EXPECT_EQ(s.m_startPos, 0x1'0000'0005ull);
    EXPECT_EQ(s.m_stopPos, 0x2'0000'0007ull);
    EXPECT_EQ(s.m_lastPos, 0x3'0000'0009ull);
    EXPECT_TRUE(s.m_pcrStressOn);
    EXPECT_EQ(s.m_pcrStressPid, 0x101);
    EXPECT_EQ(s.m_pcrStressPid2, 0x102);
    EXPECT_EQ(s.m_pcrStressPattern, orbitrax::StressPattern::Pulse);
    EXPECT_EQ(s.m_pcrStressAmplitude, -1234);
    EXPECT_EQ(s.m_pcrStressPeriod, 250);
    EXPECT_EQ(s.m_pcrStressPulseWidth, 25);
    EXPECT_EQ(s.m_externalStartStop, TriggerEdge::Falling);
    EXPECT_FALSE(s.m_spiOutput);
    EXPECT_EQ(s.m_recordSizeMB, 700);
    EXPECT_EQ(s.m_triggerPercent, 40);
    EXPECT_FALSE(s.m_recordFromSpi);
    EXPECT_TRUE(s.m_ignoreDvalid);
    EXPECT_EQ(s.m_format, DataFormat::Serial);
    EXPECT_EQ(s.m_asiFormat, AsiFormat::Byte);
    EXPECT_FALSE(s.m_clockRising);
    EXPECT_EQ(s.m_level, orbitrax::SignalLevel::Lvds);
    EXPECT_FALSE(s.m_termination);
    EXPECT_FALSE(s.m_singleEnded);
    EXPECT_FALSE(s.m_expansionIn);
    EXPECT_FALSE(s.m_throughOut);
    EXPECT_FALSE(s.m_usePsync);
    EXPECT_TRUE(s.m_isdbtFile);
    EXPECT_FALSE(s.m_loop);
    EXPECT_EQ(s.m_piClock, PiClock::X8);
    EXPECT_EQ(s.m_positionFormat, PositionFormat::Time);
    EXPECT_TRUE(s.m_targetBySize);
    EXPECT_TRUE(s.m_unlimited);
    EXPECT_EQ(s.m_recordSeconds, 3600);
    EXPECT_EQ(s.m_defaultPacketSize, 204);
    EXPECT_EQ(s.m_defaultRateNum, 2048u);
    EXPECT_EQ(s.m_defaultRateDen, 1701u);
    EXPECT_FALSE(s.m_isdbtConvert);
    EXPECT_EQ(s.m_timePacketMode, orbitrax::TimePacketMode::User);
    EXPECT_EQ(s.m_extRefSelect, ExternalReference::UserRatio);
    EXPECT_EQ(s.m_extRefNum, 7u);
    EXPECT_EQ(s.m_extRefDen, 9u);
    // 2027-01-14 12:34:56.7654321 on the wall clock.
    EXPECT_EQ(inst.TimePacketClock().ToLocal(), 134'444'036'967'654'321ull);

    const Ieee1394PortSettings& f = inst.Ieee1394().Stored();
    EXPECT_EQ(f.m_mode, Ieee1394Mode::Tuner);
    EXPECT_FALSE(f.m_partialTs);
    EXPECT_TRUE(f.m_inputAsi);
    EXPECT_EQ(f.m_asiFormat, AsiFormat::Byte);
    EXPECT_EQ(f.m_reserved1, 5);
    EXPECT_EQ(f.m_reserved2, 6);
    EXPECT_TRUE(f.m_toTuner);
    const Smpte310mPortSettings& v = inst.Smpte310m().Stored();
    EXPECT_FALSE(v.m_port310m);
    EXPECT_TRUE(v.m_vsb16);
    EXPECT_EQ(v.m_asiFormat, AsiFormat::Byte);
    const IsdbTModulatorSettings& m = inst.Modulator().Stored();
    EXPECT_EQ(m.m_channel, 40);
    EXPECT_EQ(m.m_value2, 3);
    EXPECT_EQ(m.m_value3, 4);
    EXPECT_EQ(m.m_asiFormat, AsiFormat::Byte);
    EXPECT_EQ(m.m_value5, 7);

    ASSERT_EQ(SavePresetFile(inst, PathOf("again.set"), dataPath), 0);
    std::ifstream again(PathOf("again.set"), std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, original);
}

TEST(PresetName, ProposalsTakeTheFirstFreeNumber) {
    struct Case {
        const char* folder;
        bool record;
        const char* file;
        std::set<std::string> existing;
        const char* expected;
    };
    // Only the last extension is cut, so "news.v2.trp" gives "news.v2" and then the number. A
    // Record preset ignores the file name and uses "Preset". A backslash at the end of the folder
    // is not doubled.
    const Case cases[] = {
        {"E:", false, "", {}, "E:\\Preset00.set"},
        {"E:\\p\\", false, "D:\\s\\news.v2.trp", {}, "E:\\p\\news.v200.set"},
        {"E:\\p",
         true,
         "D:\\s\\news.trp",
         {"E:\\p\\Preset00.set", "E:\\p\\Preset01.set"},
         "E:\\p\\Preset02.set"},
        {"E:\\p", false, "D:\\s\\clip", {"E:\\p\\clip00.set"}, "E:\\p\\clip01.set"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProposePresetName(c.folder, c.record, c.file,
                                    [&](const std::string& n) { return c.existing.count(n) > 0; }),
                  c.expected);
    }
    // Numbers go on past two digits, and with all 5000 taken there is no proposal.
    int asked = 0;
    // The first 100 questions, for numbers 00 to 99, are answered "taken"; question 101 is for
    // number 100.
    EXPECT_EQ(ProposePresetName("E:", false, "", [&](const std::string&) { return ++asked <= 100; }),
              "E:\\Preset100.set");
    asked = 0;
    EXPECT_EQ(ProposePresetName("E:", false, "", [&](const std::string&) { return ++asked > 0; }), "");
    // One question per number, so the search is known to stop after 5000 tries and return an empty
    // name.
    EXPECT_EQ(asked, 5000);
}

}  // namespace
