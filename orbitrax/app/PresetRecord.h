#pragma once
// The record that a preset file holds after the document header, and the document header itself.
// Written always in the newest layout (3010); read in every layout from -1000 up: an older record simply
// ends earlier, and the fields it lacks keep whatever the record held before the read.
//
// Nothing here touches the instrument or the card; CInstrument applies a record it has read.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "orbitrax/app/Archive.h"
#include "orbitrax/app/InstrumentSettings.h"
#include "orbitrax/app/OptionPortSettings.h"

constexpr int32_t kPresetVersion = 3010;
constexpr int32_t kPresetOldestVersion = -1000;
constexpr uint32_t kPresetHeaderWord = 0x0FFFFFFF;
constexpr const char* kPresetHeaderText = "VLM,ZAR";

struct PresetRecord {
    int32_t version = kPresetVersion;
    InstrumentSettings settings;
    uint64_t timePacketClockLocal = 0;  // FILETIME in local time, as the file holds it
    Ieee1394PortSettings ieee1394;
    Smpte310mPortSettings smpte310m;
    IsdbTModulatorSettings modulator;

    bool operator==(const PresetRecord&) const = default;
};

// Document header: the text "VLM,ZAR", the word 0x0FFFFFFF, the path of the data file that was open.
void WritePresetHeader(ArchiveWriter& ar, const std::string& dataPath);
// The text only has to contain "VLM,ZAR". 0, or an archive error (then dataPath is untouched).
int ReadPresetHeader(ArchiveReader& ar, std::string& dataPath);

void WritePresetRecord(ArchiveWriter& ar, const PresetRecord& rec);
// Reads over rec. afterSource, when given, runs once positions 2 to 10 are in (the load applies the
// mode and the source there, before the rest). 0, or the archive error; the fields read before the
// failure hold their new values.
int ReadPresetRecord(ArchiveReader& ar, PresetRecord& rec,
                     const std::function<void(PresetRecord&)>& afterSource = {});

// A whole file: header and record. For tools and the fuzz target; the instrument reads through its own
// Serialize so that it can apply the mode part-way.
std::vector<uint8_t> WritePresetFile(const std::string& dataPath, const PresetRecord& rec);
int ReadPresetFile(std::span<const uint8_t> bytes, std::string& dataPath, PresetRecord& rec);
