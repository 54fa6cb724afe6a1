#pragma once
// Configuration files (".cfg"): the whole model of a configuration document (modes 1, 3 and 4) as a
// binary object stream. One routine walks the model in both directions, so what is written is what is
// read. Reading builds a new model and hands it over only when the whole file was good; the document
// is left as it was otherwise.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "plexor/core/CBsFileInfo.h"
#include "plexor/core/IPlexorUi.h"

namespace plexor {

inline constexpr const char* kCfgMagic = "BRNX/VLM,QRG";
inline constexpr uint32_t kCfgVersion = 1;
inline constexpr SaveDialogSpec kCfgFileDialog{"cfg", "Configuration Files (*.cfg)|*.cfg|All Files (*.*)|*.*|"};

enum CfgResult : int {
    kCfgOk = 0,
    kCfgBadFormat = -1,  // not a configuration file (its first string is not the magic, or no such mode)
    kCfgBadData = -2,    // a malformed or truncated configuration file
};

std::vector<uint8_t> SaveCfg(const CBsFileInfo& doc);
// kCfgOk with `doc` replaced by the file's model (run-time state reset), or an error with `doc` as it was.
int LoadCfg(std::span<const uint8_t> bytes, CBsFileInfo& doc);
// Whether the bytes begin with the magic of a configuration file.
bool LooksLikeCfg(std::span<const uint8_t> bytes);

// The same on files, telling the user of a failure (the message with the path appended). Saving writes
// a new file beside the old one and puts it in place only when complete.
int SaveCfgFile(const std::string& path, const CBsFileInfo& doc, IPlexorUi& ui);
int LoadCfgFile(const std::string& path, CBsFileInfo& doc, IPlexorUi& ui);

}  // namespace plexor
