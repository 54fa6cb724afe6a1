#pragma once
// Preset files on disk: the document header and the instrument's record, saved and loaded as whole
// files, the last-state file, and the name proposed for a new preset.

#include <functional>
#include <string>
#include <string_view>

class CInstrument;
class UserInterface;

constexpr const char* kLastStateFileName = "ZarCurrent.set";
constexpr const char* kPresetFilter = "Preset Files (*.set)|*.set|All Files (*.*)|*.*|";
constexpr const char* kPresetExtension = "set";

// The preset file cannot be opened, read or written (beside the archive errors).
constexpr int kPresetFileError = -103;
// A preset is a few hundred bytes; anything far larger is not one.
constexpr size_t kPresetMaxBytes = 16u << 20;

// Header with dataPath, then the instrument's record. 0 or kPresetFileError.
int SavePresetFile(const CInstrument& instrument, const std::string& hostPath, const std::string& dataPath);

// Reads the header (onDataPath gets the data path, before the record is applied), then the record
// through the instrument. 0, an archive error, or kPresetFileError. The instrument keeps the fields read
// before a failure.
int LoadPresetFile(CInstrument& instrument, const std::string& hostPath,
                   const std::function<void(const std::string& dataPath)>& onDataPath = {});

// The error box for a failed load: the archive error's text and the file.
void ReportPresetLoadError(UserInterface& ui, int error, std::string_view path);

// The proposal for "Save Preset": folder, stem ("Preset" in Record mode or with no file; else the data
// file's name without folder and extension) and the first free "%02d.set" from 0 to 4999; empty when
// all are taken. exists() is asked with the proposed (Windows-style) names.
std::string ProposePresetName(std::string_view presetFolder, bool recordMode, std::string_view openedDataFile,
                              const std::function<bool(const std::string&)>& exists);
// The same, asking the host's file system through the drive map.
std::string ProposePresetName(std::string_view presetFolder, bool recordMode,
                              std::string_view openedDataFile);
