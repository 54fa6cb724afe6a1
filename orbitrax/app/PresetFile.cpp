/*
 * Saves and loads whole preset files and proposes names for new ones. A save builds header and
 * record in memory and only then touches the disk; a load reads the whole file into memory, checks
 * the header, and hands the same archive reader to the instrument, which continues where the
 * header ended. Header and record must therefore be written and read in the same order. Failures
 * come back as codes, which ReportPresetLoadError turns into a message box.
 */
#include "orbitrax/app/PresetFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "orbitrax/app/Archive.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/PresetRecord.h"
#include "orbitrax/app/UserInterface.h"
#include "platform/DriveMap.h"

namespace {

constexpr int kPresetNumbers = 5000;

}  // namespace

int SavePresetFile(const CInstrument& instrument, const std::string& hostPath, const std::string& dataPath) {
    ArchiveWriter ar;
    WritePresetHeader(ar, dataPath);
    instrument.Serialize(ar);
    // Written beside and renamed over, so a failed save never leaves half a preset.
    const std::string temp = hostPath + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return kPresetFileError;
        out.write(reinterpret_cast<const char*>(ar.Bytes().data()),
                  static_cast<std::streamsize>(ar.Bytes().size()));
        // Closing flushes what is still buffered, so the test after it also catches a disk error
        // that write did not show.
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            return kPresetFileError;
        }
    }
    // The temporary file lies in the same folder, so the rename stays within one directory and
    // replaces an existing preset in one step.
    if (std::rename(temp.c_str(), hostPath.c_str()) != 0) {
        std::remove(temp.c_str());
        return kPresetFileError;
    }
    return 0;
}

int LoadPresetFile(CInstrument& instrument, const std::string& hostPath,
                   const std::function<void(const std::string&)>& onDataPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return kPresetFileError;
    std::vector<uint8_t> bytes;
    char buf[4096];
    // The last block is usually short, which makes read fail although it delivered bytes. With
    // 5000 bytes the second pass gets 904, and gcount keeps the loop going for them; the third
    // gets 0 and ends it.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buf, buf + in.gcount());
        if (bytes.size() > kPresetMaxBytes) return kArchiveBadIndex;
    }
    if (in.bad()) return kPresetFileError;
    ArchiveReader ar(bytes);
    std::string dataPath;
    const int rc = ReadPresetHeader(ar, dataPath);
    if (rc != kArchiveOk) return rc;
    // Runs once the header is accepted. A record that fails afterwards does not undo what the
    // callback did.
    if (onDataPath) onDataPath(dataPath);
    return instrument.Serialize(ar);
}

void ReportPresetLoadError(UserInterface& ui, int error, std::string_view path) {
    const char* text =
        error == kPresetFileError ? "The preset file cannot be opened." : ArchiveErrorText(error);
    ui.ShowMessage(MessageKind::Error, FileMessage(text, path));
}

std::string ProposePresetName(std::string_view presetFolder, bool recordMode, std::string_view openedDataFile,
                              const std::function<bool(const std::string&)>& exists) {
    std::string base(presetFolder);
    if (base.empty() || base.back() != '\\') base += '\\';
    std::string stem = "Preset";
    if (!recordMode && !openedDataFile.empty()) {
        // The colon counts as a separator too, so "E:a.trp" gives the stem "a".
        const size_t sep = openedDataFile.find_last_of("\\/:");
        std::string_view name =
            sep == std::string_view::npos ? openedDataFile : openedDataFile.substr(sep + 1);
        const size_t dot = name.rfind('.');
        // Only the last extension goes: "a.b.trp" becomes "a.b".
        if (dot != std::string_view::npos) name = name.substr(0, dot);
        stem = std::string(name);
    }
    base += stem;
    // Two digits are a minimum width: 7 gives "07.set" and 100 gives "100.set".
    for (int n = 0; n < kPresetNumbers; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d.set", n);
        std::string candidate = base + number;
        if (!exists(candidate)) return candidate;
    }
    return {};
}

std::string ProposePresetName(std::string_view presetFolder, bool recordMode,
                              std::string_view openedDataFile) {
    return ProposePresetName(presetFolder, recordMode, openedDataFile, [](const std::string& name) {
        struct stat st {};
        return ::stat(platform::Drives().ToHost(name).c_str(), &st) == 0;
    });
}
