/*
 * Saves and loads the preset's binary form through a single layout: Transfer names the fields in
 * file order, and the RecordWriter or RecordReader passed as Io sets the direction. As both
 * directions run the same statements, order and width cannot drift apart. Reading follows the
 * version at the front of the record; blocks that version lacks are skipped, and their fields keep
 * what the caller put there. The header precedes the record in the same archive, so it has to be
 * read first.
 */
#include "orbitrax/app/PresetRecord.h"

#include <string_view>
#include <type_traits>

namespace {

// The file holds integers; the record holds typed values. These two are the only place they meet: an
// on/off field is written 1 or 0 and any number but 0 reads as on; an enumeration keeps its number (one
// the program does not know survives a load and a save unchanged).
template <class Int, class Field>
Int ToFile(const Field& field) {
    if constexpr (std::is_same_v<Field, bool>) {
        return field ? 1 : 0;
    } else {
        return static_cast<Int>(field);
    }
}

template <class Field, class Int>
Field FromFile(Int value) {
    if constexpr (std::is_same_v<Field, bool>) {
        return value != 0;
    } else {
        return static_cast<Field>(value);
    }
}

// The layout is written once, as Transfer below, and run in either direction through one of these.
class RecordWriter {
public:
    explicit RecordWriter(ArchiveWriter& ar) : m_ar(ar) {}
    static constexpr bool kReading = false;
    // The comma fold runs left to right, so the order of the arguments is the order in the file.
    template <class... F>
    void U8(F&... f) {
        (m_ar.WriteU8(ToFile<uint8_t>(f)), ...);
    }
    template <class... F>
    void U16(F&... f) {
        (m_ar.WriteU16(ToFile<uint16_t>(f)), ...);
    }
    // The cast to uint16_t keeps the bits: -1 is written as 0xFFFF, and the reader's cast to
    // int16_t makes it -1 again.
    template <class... F>
    void I16(F&... f) {
        (m_ar.WriteU16(static_cast<uint16_t>(ToFile<int16_t>(f))), ...);
    }
    template <class... F>
    void I32(F&... f) {
        (m_ar.WriteI32(ToFile<int32_t>(f)), ...);
    }
    template <class... F>
    void U32(F&... f) {
        (m_ar.WriteU32(ToFile<uint32_t>(f)), ...);
    }
    // 64-bit values go high word first.
    void U64(uint64_t& v) {
        // 0x0000000500000007 goes out as 5, then 7; FileTime writes the same value as 7, then 5.
        m_ar.WriteU32(static_cast<uint32_t>(v >> 32));
        m_ar.WriteU32(static_cast<uint32_t>(v));
    }
    // FILETIME order: low word first.
    void FileTime(uint64_t& v) {
        m_ar.WriteU32(static_cast<uint32_t>(v));
        m_ar.WriteU32(static_cast<uint32_t>(v >> 32));
    }
    void Text(std::string& s) { m_ar.WriteText(s); }
    void Reserved16(uint16_t value = 0) { m_ar.WriteU16(value); }
    void Reserved32(int n, uint32_t value = 0) {
        for (int i = 0; i < n; ++i) m_ar.WriteU32(value);
    }
    // Always true, so the early returns in Transfer take effect only when reading.
    bool Ok() const { return true; }
    int Error() const { return kArchiveOk; }
    void Fail(int) {}

private:
    ArchiveWriter& m_ar;
};

// A field is assigned only when its read succeeded, so a truncated record leaves the rest untouched.
class RecordReader {
public:
    explicit RecordReader(ArchiveReader& ar) : m_ar(ar) {}
    static constexpr bool kReading = true;
    template <class... F>
    void U8(F&... f) {
        (Keep(f, m_ar.ReadU8()), ...);
    }
    template <class... F>
    void U16(F&... f) {
        (Keep(f, m_ar.ReadU16()), ...);
    }
    template <class... F>
    void I16(F&... f) {
        (Keep(f, static_cast<int16_t>(m_ar.ReadU16())), ...);
    }
    template <class... F>
    void I32(F&... f) {
        (Keep(f, m_ar.ReadI32()), ...);
    }
    template <class... F>
    void U32(F&... f) {
        (Keep(f, m_ar.ReadU32()), ...);
    }
    void U64(uint64_t& v) {
        // Two statements on purpose: within one expression the order of the two reads would be
        // unspecified, and the halves could swap.
        const uint64_t hi = m_ar.ReadU32();
        const uint64_t lo = m_ar.ReadU32();
        Keep(v, (hi << 32) | lo);
    }
    void FileTime(uint64_t& v) {
        const uint64_t lo = m_ar.ReadU32();
        const uint64_t hi = m_ar.ReadU32();
        Keep(v, (hi << 32) | lo);
    }
    void Text(std::string& s) {
        std::string t = m_ar.ReadText();
        if (m_ar.Ok()) s = std::move(t);
    }
    // Reads only to step over the place. The value is not compared, so a file with other numbers
    // in its reserved words still loads.
    void Reserved16(uint16_t = 0) { m_ar.ReadU16(); }
    void Reserved32(int n, uint32_t = 0) {
        for (int i = 0; i < n; ++i) m_ar.ReadU32();
    }
    bool Ok() const { return m_ar.Ok(); }
    int Error() const { return m_ar.Error(); }
    void Fail(int e) { m_ar.Fail(e); }

private:
    // The value is read as an argument of this call, so by the time Ok() is asked the answer
    // covers that read too.
    template <class Field, class Int>
    void Keep(Field& field, Int value) {
        if (m_ar.Ok()) field = FromFile<Field>(value);
    }
    ArchiveReader& m_ar;
};

// Every option block starts with a version word that is read and ignored, and ends with reserved words.
template <class Io>
void TransferIeee1394(Io& io, Ieee1394PortSettings& b) {
    // The writer puts 2010 here and the reader drops it, so the block's layout depends on the
    // record's version and not on this word. With 7 fields and 8 reserved words the block takes 16
    // values; on/off fields fill a whole 32-bit place as well.
    io.Reserved32(1, 2010);
    io.I32(b.m_mode, b.m_partialTs, b.m_inputAsi, b.m_asiFormat, b.m_reserved1, b.m_reserved2, b.m_toTuner);
    io.Reserved32(8);
}

template <class Io>
void TransferSmpte310m(Io& io, Smpte310mPortSettings& b) {
    io.Reserved32(1, 4000);
    io.I32(b.m_port310m, b.m_vsb16, b.m_asiFormat);
    io.Reserved32(8);
}

template <class Io>
void TransferModulator(Io& io, IsdbTModulatorSettings& b) {
    io.Reserved32(1, 4000);
    io.I32(b.m_channel, b.m_value2);
    // Holds a place in the middle of the block; without it m_value3 and the fields after it would
    // be read one word too early.
    io.Reserved32(1);
    io.I32(b.m_value3, b.m_asiFormat, b.m_value5);
    io.Reserved32(8);
}

// The record, position by position.
template <class Io>
int Transfer(Io& io, PresetRecord& rec, const std::function<void(PresetRecord&)>& afterSource) {
    InstrumentSettings& s = rec.settings;
    io.I32(rec.version);
    if (!io.Ok()) return io.Error();
    // Only the old end is refused. A version above the newest known one passes all the tests
    // below, and whatever follows the known blocks stays unread.
    if (Io::kReading && rec.version < kPresetOldestVersion) {
        io.Fail(kArchiveBadIndex);
        return io.Error();
    }
    io.I16(s.m_standard);
    io.Reserved16();
    io.Reserved16();
    io.I32(s.m_ramSource, s.m_recordMode, s.m_numeric, s.m_overwrite);
    io.Text(s.m_dataFolder);
    io.Text(s.m_presetFolder);
    if (!io.Ok()) return io.Error();
    // Runs between the folders and the remaining fields. Values the callback sets for later fields
    // act as defaults: the record overwrites those it contains, and the others stand when its
    // version is too old to hold them. An empty function is skipped, as calling it would throw.
    if (afterSource) afterSource(rec);

    io.I32(s.m_packetSize);
    io.U32(s.m_rateNum, s.m_rateDen);
    io.U64(s.m_pcrBase);
    io.U16(s.m_pcrExt);
    io.I32(s.m_clockSource, s.m_esRateFixed, s.m_update, s.m_sync);
    io.Reserved32(1);
    io.I32(s.m_autoPlay, s.m_psyncOn, s.m_psyncInterval, s.m_dvalidOn, s.m_dvalidWidth);
    io.U8(s.m_positionUnit);
    io.U64(s.m_startPos);
    io.U64(s.m_stopPos);
    io.U64(s.m_lastPos);
    io.I32(s.m_pcrStressOn);
    io.I16(s.m_pcrStressPid, s.m_pcrStressPid2);
    io.I32(s.m_pcrStressPattern, s.m_pcrStressAmplitude, s.m_pcrStressPeriod, s.m_pcrStressPulseWidth,
           s.m_externalStartStop, s.m_spiOutput, s.m_recordSizeMB, s.m_triggerPercent);
    io.Reserved32(1);
    io.I32(s.m_recordFromSpi, s.m_ignoreDvalid, s.m_format, s.m_asiFormat, s.m_clockRising, s.m_level,
           s.m_termination, s.m_singleEnded, s.m_expansionIn, s.m_throughOut, s.m_usePsync);

    const int32_t v = rec.version;
    // The steps add up: a 1100 record ends after this block, a 2000 record after the next, a 2010
    // record after the IEEE 1394 block. A field inserted into an existing step would shift
    // everything behind it in files already saved, so additions need a new version step at the
    // end.
    if (v >= 1100) {
        io.I32(s.m_isdbtFile, s.m_loop, s.m_piClock, s.m_positionFormat, s.m_targetBySize, s.m_unlimited,
               s.m_recordSeconds);
    }
    if (v >= 2000) {
        io.I32(s.m_defaultPacketSize);
        io.U32(s.m_defaultRateNum, s.m_defaultRateDen);
        io.I32(s.m_isdbtConvert, s.m_timePacketMode);
        io.FileTime(rec.timePacketClockLocal);
        io.I32(s.m_extRefSelect);
    }
    if (v >= 2010) TransferIeee1394(io, rec.ieee1394);
    if (v >= 3010) {
        io.U32(s.m_extRefNum, s.m_extRefDen);
        TransferSmpte310m(io, rec.smpte310m);
        TransferModulator(io, rec.modulator);
    }
    return io.Error();
}

}  // namespace

void WritePresetHeader(ArchiveWriter& ar, const std::string& dataPath) {
    ar.WriteText(kPresetHeaderText);
    ar.WriteU32(kPresetHeaderWord);
    ar.WriteText(dataPath);
}

int ReadPresetHeader(ArchiveReader& ar, std::string& dataPath) {
    const std::string text = ar.ReadText();
    const uint32_t word = ar.ReadU32();
    std::string path = ar.ReadText();
    // One test covers the three reads. dataPath is assigned last, so a header that fails leaves
    // the caller's path alone.
    if (!ar.Ok()) return ar.Error();
    // The expected text may stand anywhere within the stored one, whereas the word has to match
    // exactly.
    if (text.find(kPresetHeaderText) == std::string::npos || word != kPresetHeaderWord) {
        ar.Fail(kArchiveBadIndex);
        return ar.Error();
    }
    dataPath = std::move(path);
    return kArchiveOk;
}

void WritePresetRecord(ArchiveWriter& ar, const PresetRecord& rec) {
    // Transfer takes a changeable record because the reader fills it. The copy lets the version be
    // raised to the current one without touching the caller's record, so a preset loaded from an
    // old file is saved under the new version.
    PresetRecord copy = rec;
    copy.version = kPresetVersion;
    RecordWriter io(ar);
    Transfer(io, copy, {});
}

// After an error `rec` keeps the fields read up to that point, so a caller that wants all or
// nothing has to read into a copy.
int ReadPresetRecord(ArchiveReader& ar, PresetRecord& rec,
                     const std::function<void(PresetRecord&)>& afterSource) {
    RecordReader io(ar);
    return Transfer(io, rec, afterSource);
}

std::vector<uint8_t> WritePresetFile(const std::string& dataPath, const PresetRecord& rec) {
    ArchiveWriter ar;
    WritePresetHeader(ar, dataPath);
    WritePresetRecord(ar, rec);
    return ar.Bytes();
}

int ReadPresetFile(std::span<const uint8_t> bytes, std::string& dataPath, PresetRecord& rec) {
    ArchiveReader ar(bytes);
    const int rc = ReadPresetHeader(ar, dataPath);
    if (rc != kArchiveOk) return rc;
    // dataPath is already set here, even if the record then fails.
    return ReadPresetRecord(ar, rec);
}
