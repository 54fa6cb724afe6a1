#include "orbitrax/app/PresetRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Sizes of the record's groups in bytes (with both folder texts empty): the base layout up to position
// 53, then what versions 1100, 2000, 2010 and 3010 add.
constexpr size_t kBaseBytes = 203;
// The four groups come to 28, 32, 64 and 116 bytes, so a record of the newest version has 240
// bytes behind its base layout.
constexpr size_t k1100Bytes = 7 * 4;
constexpr size_t k2000Bytes = 5 * 4 + 8 + 4;
constexpr size_t k2010Bytes = 16 * 4;
constexpr size_t k3010Bytes = 2 * 4 + 12 * 4 + 15 * 4;

// A record whose every field differs from its default, and every numbered field (enumerations included:
// they keep any number) from every other one, so that a field read into another's place shows. The on/off
// fields can only be on or off; EachOnOffFieldHasItsOwnWord below places them one by one.
PresetRecord EveryFieldSet() {
    PresetRecord r;
    InstrumentSettings& s = r.settings;
    int32_t n = 1000;
    auto next = [&n] { return ++n; };
    s.m_ramSource = true;
    s.m_recordMode = true;
    s.m_numeric = static_cast<orbitrax::analysis::NumericFormat>(next());
    s.m_overwrite = false;
    s.m_packetSize = next();
    s.m_clockSource = static_cast<orbitrax::ClockSource>(next());
    s.m_esRateFixed = true;
    s.m_update = false;
    s.m_sync = static_cast<orbitrax::PlaySync>(next());
    s.m_autoPlay = true;
    s.m_psyncOn = true;
    s.m_psyncInterval = next();
    s.m_dvalidOn = true;
    s.m_dvalidWidth = next();
    s.m_pcrStressOn = true;
    s.m_pcrStressPattern = static_cast<orbitrax::StressPattern>(next());
    s.m_pcrStressAmplitude = -123456;  // signed
    s.m_pcrStressPeriod = next();
    s.m_pcrStressPulseWidth = next();
    s.m_externalStartStop = static_cast<TriggerEdge>(next());
    s.m_spiOutput = false;
    s.m_recordSizeMB = next();
    s.m_triggerPercent = next();
    s.m_recordFromSpi = false;
    s.m_ignoreDvalid = true;
    s.m_format = static_cast<DataFormat>(next());
    s.m_asiFormat = static_cast<AsiFormat>(next());
    s.m_clockRising = false;
    s.m_level = static_cast<orbitrax::SignalLevel>(next());
    s.m_termination = false;
    s.m_singleEnded = false;
    s.m_expansionIn = false;
    s.m_throughOut = false;
    s.m_usePsync = false;
    s.m_isdbtFile = true;
    s.m_loop = false;
    s.m_piClock = static_cast<PiClock>(next());
    s.m_positionFormat = static_cast<PositionFormat>(next());
    s.m_targetBySize = true;
    s.m_unlimited = true;
    s.m_recordSeconds = next();
    s.m_defaultPacketSize = next();
    s.m_isdbtConvert = false;
    s.m_timePacketMode = static_cast<orbitrax::TimePacketMode>(next());
    s.m_extRefSelect = static_cast<ExternalReference>(next());
    s.m_standard = ts::StreamType::Atsc;
    s.m_dataFolder = "D:\\streams";
    s.m_presetFolder = "F:\\presets\\mine";
    s.m_rateNum = 4637;
    s.m_rateDen = 0xFFFFFFF0u;
    s.m_pcrBase = 0x1'2345'6789ull;
    s.m_pcrExt = 299;
    s.m_positionUnit = PositionUnit::Bytes;
    s.m_startPos = 0x1'0000'0001ull;
    s.m_stopPos = 0xFFFF'FFFF'FFFF'FFFEull;
    s.m_lastPos = 0x7'0000'0000ull;
    s.m_pcrStressPid = 0x1FFE;
    s.m_pcrStressPid2 = -1;
    s.m_defaultRateNum = 2048;
    s.m_defaultRateDen = 1701;
    s.m_extRefNum = 7;
    s.m_extRefDen = 9;
    r.timePacketClockLocal = 0x01DB'1234'5678'9ABCull;
    r.ieee1394 = {.m_mode = Ieee1394Mode::Tuner, .m_partialTs = false, .m_inputAsi = true,
                  .m_asiFormat = AsiFormat::Byte, .m_reserved1 = 77, .m_reserved2 = 88, .m_toTuner = true};
    r.smpte310m = {.m_port310m = false, .m_vsb16 = true, .m_asiFormat = AsiFormat::Byte};
    r.modulator = {.m_channel = 62, .m_value2 = 5, .m_value3 = 6, .m_asiFormat = AsiFormat::Byte, .m_value5 = 7};
    return r;
}

std::vector<uint8_t> RecordBytes(const PresetRecord& r) {
    // This is the record alone, without the header that a preset file has in front, so byte 0 is
    // the first byte of the version.
    ArchiveWriter ar;
    WritePresetRecord(ar, r);
    return ar.Bytes();
}

void PatchVersion(std::vector<uint8_t>& bytes, int32_t version) {
    // Stores the number in the record's first four bytes, low byte first, so 1100 (0x044C) becomes
    // 4C 04 00 00. The cast to unsigned comes before the shift so that negative versions give
    // their two's complement bytes: -1000 becomes 18 FC FF FF. The vector must already hold at
    // least four bytes.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(version) >> (8 * i));
}

TEST(PresetRecord, RoundTripsKeepEveryField) {
    struct Case {
        const char* name;
        std::function<void(PresetRecord&)> change;
    };
    const Case cases[] = {
        {"defaults", [](PresetRecord&) {}},
        {"every field", [](PresetRecord& r) { r = EveryFieldSet(); }},
        {"positions above 32 bits",
         [](PresetRecord& r) {
             r.settings.m_startPos = 4294967296ull;
             r.settings.m_stopPos = 4294967295ull + 1000;
             r.settings.m_lastPos = 0xABCD'EF01'2345'6789ull;
         }},
        {"folder in the 16-bit length form",
         [](PresetRecord& r) { r.settings.m_dataFolder.assign(300, 'x'); }},
        {"folder in the 32-bit length form",
         [](PresetRecord& r) { r.settings.m_presetFolder.assign(70000, 'y'); }},
        {"negative and extreme values",
         [](PresetRecord& r) {
             r.settings.m_pcrStressAmplitude = INT32_MIN;
             r.settings.m_pcrStressPid = -1;
             r.settings.m_standard = static_cast<ts::StreamType>(-5);
             r.settings.m_level = static_cast<orbitrax::SignalLevel>(INT32_MAX);
             r.settings.m_rateNum = 0xFFFFFFFFu;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresetRecord written;
        c.change(written);
        const std::vector<uint8_t> bytes = RecordBytes(written);
        PresetRecord read;
        read.version = 0;
        ArchiveReader ar(bytes);
        ASSERT_EQ(ReadPresetRecord(ar, read), kArchiveOk);
        EXPECT_EQ(ar.Remaining(), 0u);
        EXPECT_EQ(read.version, kPresetVersion);
        EXPECT_EQ(read, written);
    }
}

TEST(PresetRecord, LayoutIsLittleEndianWithHighWordFirstPositionsAndAlwaysVersion3010) {
    PresetRecord r;
    r.version = 1100;  // ignored when writing
    r.settings.m_startPos = 0x0000'0002'0000'0001ull;
    const std::vector<uint8_t> b = RecordBytes(r);
    ASSERT_EQ(b.size(), kBaseBytes + 2 * 2 + k1100Bytes + k2000Bytes + k2010Bytes + k3010Bytes);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 6), (std::vector<uint8_t>{0xC2, 0x0B, 0, 0, 2, 0}));
    // m_dataFolder "E:" right after version, standard, two reserved words and four 32-bit fields.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 26, b.begin() + 29), (std::vector<uint8_t>{2, 'E', ':'}));
    // Start position: after the folders, packet size and rate (12), PCR (10), clock to sync (16), a
    // reserved word, P-sync and D-valid (20), and the position unit.
    const size_t start = 32 + 12 + 10 + 16 + 4 + 20 + 1;
    EXPECT_EQ(b[start - 1], 15);  // m_positionUnit: packets
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + start, b.begin() + start + 8),
              (std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 0, 0}));
}

// Each on/off field, switched alone from its default, changes exactly its own 32-bit word of the record
// (offsets with both folders at their default "E:"), and reads back as switched; any number but 0 reads as on.
TEST(PresetRecord, EachOnOffFieldHasItsOwnWord) {
    struct Case {
        const char* name;
        std::function<bool&(PresetRecord&)> field;
        size_t offset;
    };
    auto S = [](bool InstrumentSettings::*f) { return [f](PresetRecord& r) -> bool& { return r.settings.*f; }; };
    const Case cases[] = {
        {.name = "m_ramSource", .field = S(&InstrumentSettings::m_ramSource), .offset = 10},
        {.name = "m_recordMode", .field = S(&InstrumentSettings::m_recordMode), .offset = 14},
        {.name = "m_overwrite", .field = S(&InstrumentSettings::m_overwrite), .offset = 22},
        {.name = "m_esRateFixed", .field = S(&InstrumentSettings::m_esRateFixed), .offset = 58},
        {.name = "m_update", .field = S(&InstrumentSettings::m_update), .offset = 62},
        {.name = "m_autoPlay", .field = S(&InstrumentSettings::m_autoPlay), .offset = 74},
        {.name = "m_psyncOn", .field = S(&InstrumentSettings::m_psyncOn), .offset = 78},
        {.name = "m_dvalidOn", .field = S(&InstrumentSettings::m_dvalidOn), .offset = 86},
        {.name = "m_pcrStressOn", .field = S(&InstrumentSettings::m_pcrStressOn), .offset = 119},
        {.name = "m_spiOutput", .field = S(&InstrumentSettings::m_spiOutput), .offset = 147},
        {.name = "m_recordFromSpi", .field = S(&InstrumentSettings::m_recordFromSpi), .offset = 163},
        {.name = "m_ignoreDvalid", .field = S(&InstrumentSettings::m_ignoreDvalid), .offset = 167},
        {.name = "m_clockRising", .field = S(&InstrumentSettings::m_clockRising), .offset = 179},
        {.name = "m_termination", .field = S(&InstrumentSettings::m_termination), .offset = 187},
        {.name = "m_singleEnded", .field = S(&InstrumentSettings::m_singleEnded), .offset = 191},
        {.name = "m_expansionIn", .field = S(&InstrumentSettings::m_expansionIn), .offset = 195},
        {.name = "m_throughOut", .field = S(&InstrumentSettings::m_throughOut), .offset = 199},
        {.name = "m_usePsync", .field = S(&InstrumentSettings::m_usePsync), .offset = 203},
        {.name = "m_isdbtFile", .field = S(&InstrumentSettings::m_isdbtFile), .offset = 207},
        {.name = "m_loop", .field = S(&InstrumentSettings::m_loop), .offset = 211},
        {.name = "m_targetBySize", .field = S(&InstrumentSettings::m_targetBySize), .offset = 223},
        {.name = "m_unlimited", .field = S(&InstrumentSettings::m_unlimited), .offset = 227},
        {.name = "m_isdbtConvert", .field = S(&InstrumentSettings::m_isdbtConvert), .offset = 247},
        {.name = "1394 m_partialTs", .field = [](PresetRecord& r) -> bool& { return r.ieee1394.m_partialTs; },
         .offset = 275},
        {.name = "1394 m_inputAsi", .field = [](PresetRecord& r) -> bool& { return r.ieee1394.m_inputAsi; },
         .offset = 279},
        {.name = "1394 m_toTuner", .field = [](PresetRecord& r) -> bool& { return r.ieee1394.m_toTuner; },
         .offset = 295},
        {.name = "310M m_port310m", .field = [](PresetRecord& r) -> bool& { return r.smpte310m.m_port310m; },
         .offset = 343},
        {.name = "310M m_vsb16", .field = [](PresetRecord& r) -> bool& { return r.smpte310m.m_vsb16; },
         .offset = 347},
    };
    const std::vector<uint8_t> defaults = RecordBytes(PresetRecord{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresetRecord r;
        bool& field = c.field(r);
        const bool before = field;
        field = !before;
        const std::vector<uint8_t> b = RecordBytes(r);
        ASSERT_EQ(b.size(), defaults.size());
        for (size_t i = 0; i < b.size(); ++i) {
            const bool inWord = i >= c.offset && i < c.offset + 4;
            if (!inWord) {
                ASSERT_EQ(b[i], defaults[i]) << "byte " << i;
            }
        }
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + c.offset, b.begin() + c.offset + 4),
                  (std::vector<uint8_t>{uint8_t(before ? 0 : 1), 0, 0, 0}));

        // Read back; then a foreign number in that word reads as on.
        PresetRecord read;
        ArchiveReader ar(b);
        ASSERT_EQ(ReadPresetRecord(ar, read), kArchiveOk);
        EXPECT_EQ(c.field(read), !before);
        std::vector<uint8_t> foreign = defaults;
        foreign[c.offset] = 0x05, foreign[c.offset + 3] = 0x80;
        PresetRecord on;
        ArchiveReader ar2(foreign);
        ASSERT_EQ(ReadPresetRecord(ar2, on), kArchiveOk);
        EXPECT_TRUE(c.field(on));
    }
}

TEST(PresetRecord, OlderVersionsLeaveTheLaterFieldsAsTheyWere) {
    const PresetRecord fresh = EveryFieldSet();
    const size_t folders = 1 + fresh.settings.m_dataFolder.size() + 1 + fresh.settings.m_presetFolder.size();
    // kBaseBytes already holds a length byte for each of the two folders, so these are taken out
    // before the real texts are added. Here the texts have 10 and 15 characters, so folders is 27
    // and base 203 - 2 + 27 = 228. The single length byte is right only while a folder stays below
    // 255 characters.
    const size_t base = kBaseBytes - 2 + folders;
    struct Case {
        int32_t version;
        size_t length;
    };
    // -1000 is the lowest version that is accepted. 1999 and 3009 lie just below a step and must
    // be read like 1100 and 2010, so a comparison that is off by one shows up.
    const Case cases[] = {
        {-1000, base},
        {0, base},
        {1100, base + k1100Bytes},
        {1999, base + k1100Bytes},
        {2000, base + k1100Bytes + k2000Bytes},
        {2010, base + k1100Bytes + k2000Bytes + k2010Bytes},
        {3009, base + k1100Bytes + k2000Bytes + k2010Bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::vector<uint8_t> bytes = RecordBytes(fresh);
        PatchVersion(bytes, c.version);
        // The record was written in the newest form, so its tail is cut to what the patched
        // version holds. A reader that goes too far then meets the end of the data, and one that
        // stops early leaves bytes for the Remaining check.
        bytes.resize(c.length);

        const PresetRecord before;  // the values the instrument held
        // Starts as a copy of before, so a field that the version lacks can be compared with the
        // value it had ahead of the read.
        PresetRecord rec = before;
        ArchiveReader ar(bytes);
        ASSERT_EQ(ReadPresetRecord(ar, rec), kArchiveOk);
        EXPECT_EQ(ar.Remaining(), 0u);

        const InstrumentSettings& s = rec.settings;
        const InstrumentSettings& n = fresh.settings;
        const InstrumentSettings& o = before.settings;
        EXPECT_EQ(s.m_usePsync, n.m_usePsync);  // last field of the base layout
        EXPECT_EQ(s.m_lastPos, n.m_lastPos);
        const bool has1100 = c.version >= 1100, has2000 = c.version >= 2000, has2010 = c.version >= 2010;
        EXPECT_EQ(s.m_loop, has1100 ? n.m_loop : o.m_loop);
        EXPECT_EQ(s.m_recordSeconds, has1100 ? n.m_recordSeconds : o.m_recordSeconds);
        EXPECT_EQ(s.m_defaultPacketSize, has2000 ? n.m_defaultPacketSize : o.m_defaultPacketSize);
        EXPECT_EQ(s.m_defaultRateNum, has2000 ? n.m_defaultRateNum : o.m_defaultRateNum);
        EXPECT_EQ(s.m_defaultRateDen, has2000 ? n.m_defaultRateDen : o.m_defaultRateDen);
        EXPECT_EQ(s.m_isdbtConvert, has2000 ? n.m_isdbtConvert : o.m_isdbtConvert);
        EXPECT_EQ(s.m_timePacketMode, has2000 ? n.m_timePacketMode : o.m_timePacketMode);
        EXPECT_EQ(rec.timePacketClockLocal,
                  has2000 ? fresh.timePacketClockLocal : before.timePacketClockLocal);
        EXPECT_EQ(s.m_extRefSelect, has2000 ? n.m_extRefSelect : o.m_extRefSelect);
        EXPECT_EQ(rec.ieee1394, has2010 ? fresh.ieee1394 : before.ieee1394);
        // These fields came with version 3010, which no case reaches, so they must keep their old
        // values throughout. m_extRefSelect is older than its two numbers and is read from 2000
        // on.
        EXPECT_EQ(s.m_extRefNum, o.m_extRefNum);
        EXPECT_EQ(s.m_extRefDen, o.m_extRefDen);
        EXPECT_EQ(rec.smpte310m, before.smpte310m);
        EXPECT_EQ(rec.modulator, before.modulator);
    }
}

TEST(PresetRecord, VersionBelowMinus1000IsABadIndexAndReadsNothing) {
    // -1001 is the first version below the limit and INT32_MIN the lowest there is. The bytes
    // behind the version are complete, so the refusal can only come from the number itself.
    for (int32_t version : {-1001, INT32_MIN}) {
        std::vector<uint8_t> bytes = RecordBytes(EveryFieldSet());
        PatchVersion(bytes, version);
        PresetRecord rec;
        bool hookRan = false;
        ArchiveReader ar(bytes);
        EXPECT_EQ(ReadPresetRecord(ar, rec, [&](PresetRecord&) { hookRan = true; }), kArchiveBadIndex);
        EXPECT_FALSE(hookRan);
        EXPECT_EQ(rec.settings, InstrumentSettings{});
    }
}

TEST(PresetRecord, HookRunsAfterTheFoldersAndItsChangesAreTheBaseForTheRest) {
    PresetRecord fresh = EveryFieldSet();
    std::vector<uint8_t> bytes = RecordBytes(fresh);
    PresetRecord rec;
    int calls = 0;
    ArchiveReader ar(bytes);
    ASSERT_EQ(ReadPresetRecord(ar, rec,
                               [&](PresetRecord& r) {
                                   ++calls;
                                   // The folders come earlier in the stream than the packet size,
                                   // so the hook sees the new folder next to the old packet size.
                                   EXPECT_EQ(r.settings.m_presetFolder, fresh.settings.m_presetFolder);
                                   EXPECT_EQ(r.settings.m_packetSize, 188);  // not read yet
                                   r.settings.m_packetSize = 999;
                               }),
              kArchiveOk);
    EXPECT_EQ(calls, 1);
    // The record carries a packet size of its own, so 1005 replaces the 999 that the hook put in.
    // A change made in the hook lasts only for fields that are not read afterwards.
    EXPECT_EQ(rec.settings.m_packetSize, fresh.settings.m_packetSize);
}

TEST(PresetRecord, TruncatedAtEveryLengthFailsAndKeepsWhatWasRead) {
    PresetRecord fresh = EveryFieldSet();
    const std::vector<uint8_t> file = WritePresetFile("C:\\a.trp", fresh);
    for (size_t n = 0; n < file.size(); ++n) {
        std::string path = "unchanged";
        PresetRecord rec;
        const int rc = ReadPresetFile(std::span(file.data(), n), path, rec);
        ASSERT_EQ(rc, kArchiveEndOfFile) << "length " << n;
    }
    // Cut inside m_rateNum: the packet size before it is new, the rate and all after keep their values.
    std::vector<uint8_t> rec = RecordBytes(fresh);
    const size_t folders = 2 + fresh.settings.m_dataFolder.size() + fresh.settings.m_presetFolder.size();
    rec.resize(24 + folders + 4 + 2);
    PresetRecord out;
    ArchiveReader ar(rec);
    EXPECT_EQ(ReadPresetRecord(ar, out), kArchiveEndOfFile);
    EXPECT_EQ(out.settings.m_presetFolder, fresh.settings.m_presetFolder);
    EXPECT_EQ(out.settings.m_packetSize, fresh.settings.m_packetSize);
    EXPECT_EQ(out.settings.m_rateNum, 1u);
    EXPECT_TRUE(out.settings.m_usePsync);
}

TEST(PresetHeader, TextMustContainTheMarkAndTheWordMustMatch) {
    struct Case {
        std::string text;
        uint32_t word;
        int result;
    };
    // The mark may stand anywhere in the text, but its case counts. The case with 400 dashes also
    // needs the longer length form, as its text exceeds 254 characters. The right mark with
    // another word is refused too.
    const Case cases[] = {
        {"VLM,ZAR", kPresetHeaderWord, kArchiveOk},
        {"Velmora VLM,ZAR 5000", kPresetHeaderWord, kArchiveOk},
        {std::string(400, '-') + "VLM,ZAR", kPresetHeaderWord, kArchiveOk},
        {"VLM,ZA", kPresetHeaderWord, kArchiveBadIndex},
        {"vlm,zar", kPresetHeaderWord, kArchiveBadIndex},
        {"", kPresetHeaderWord, kArchiveBadIndex},
        {"VLM,ZAR", 0x0FFFFFFE, kArchiveBadIndex},
        {"VLM,ZAR", 0xFFFFFFFF, kArchiveBadIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 30));
        ArchiveWriter w;
        w.WriteText(c.text);
        w.WriteU32(c.word);
        w.WriteText("E:\\clip.trp");
        std::string path = "before";
        ArchiveReader r(w.Bytes());
        EXPECT_EQ(ReadPresetHeader(r, path), c.result);
        // The path follows the text and the word in the stream and is handed over only once both
        // have been accepted, so a refused header leaves the caller's string alone.
        EXPECT_EQ(path, c.result == kArchiveOk ? "E:\\clip.trp" : "before");
    }
}

TEST(Archive, TextLengthTakesItsThreeForms) {
    struct Case {
        size_t length;
        std::vector<uint8_t> prefix;
    };
    // One byte holds lengths up to 254, because 255 (0xFF) announces a 16-bit length. That form
    // ends at 65534, because 0xFFFF in it announces a 32-bit length, so 65535 already needs seven
    // bytes. 100000 is 0x000186A0, stored as A0 86 01 00.
    const Case cases[] = {
        {0, {0}},
        {254, {254}},
        {255, {0xFF, 0xFF, 0x00}},
        {65534, {0xFF, 0xFE, 0xFF}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {100000, {0xFF, 0xFF, 0xFF, 0xA0, 0x86, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'q');
        ArchiveWriter w;
        w.WriteText(text);
        ASSERT_EQ(w.Bytes().size(), c.prefix.size() + c.length);
        EXPECT_EQ(std::vector<uint8_t>(w.Bytes().begin(), w.Bytes().begin() + c.prefix.size()), c.prefix);
        ArchiveReader r(w.Bytes());
        EXPECT_EQ(r.ReadText(), text);
        EXPECT_TRUE(r.Ok());
    }
}

TEST(Archive, ALengthBeyondTheDataFailsAndTheFailureSticks) {
    // Three 0xFF bytes select the 32-bit form, and the next four give a length of 4294967295 with
    // only five bytes left. Those five start with non-zero values, so a later read that went on
    // regardless would not return 0.
    const std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 1, 0, 0, 0};
    ArchiveReader r(bytes);
    EXPECT_EQ(r.ReadText(), "");
    EXPECT_EQ(r.Error(), kArchiveEndOfFile);
    EXPECT_EQ(r.ReadU32(), 0u);  // later reads give nothing, even where bytes are left
    EXPECT_EQ(r.Error(), kArchiveEndOfFile);
}

}  // namespace
