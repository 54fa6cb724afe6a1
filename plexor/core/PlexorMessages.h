/*
 * Holds the user-visible texts as inline constants, so that headers and sources can share them
 * without a second definition, plus one helper that joins a text and a path. The constants are
 * plain C strings: a caller passes one to the user interface as it is, or builds a longer
 * std::string from it first. The nested msg namespace matters, because kCfgBadFormat is also a
 * result code in plexor; keep the msg:: prefix where both are visible.
 */
#pragma once
// Every text the multiplexer shows, written once. Texts with a trailing path use WithPath().

#include <string>
#include <string_view>

namespace plexor::msg {

// Model limits.
inline constexpr const char* kTsLimit = "A number of TS has reached a limit.";
inline constexpr const char* kSlotLimit = "A number of slots in the frame has reached a limit.";
// The line break is part of the text. The 48 here and in the texts below is typed out, so it does
// not follow kSlotsPerFrame if that constant changes.
inline constexpr const char* kTsLimitSlotsNot48 =
    "A number of TS has reached a limit,\nbut a number of slots is not equal to 48.";
inline constexpr const char* kModeExceeded = "A number of Transmission Mode has exceeded a limit.";
inline constexpr const char* kModeReachedSlotsNot48 =
    "A number of Transmission Mode has reached a limit,\nbut the sum of slots is not equal to 48.";
inline constexpr const char* kTsReachedSumNot48 =
    "A number of TS has reached a limit,\nbut the sum of slots is not equal to 48.";
inline constexpr const char* kCannotAddTs = "Error: cannot add TS to list";
inline constexpr const char* kFillDummyQuestion =
    "The sum of the assigned slots is not equal to 48. Are the empty slots filled with a dummy TS ?";
inline constexpr const char* kRemainingOver48 = "The remaining slots is over 48.";
inline constexpr const char* kMemoryException = "Error: Memory Exception";
// A configuration's information goes out two super-frames before it takes effect and must still be there
// at its start, so each configuration but the last lasts at least three super-frames.
inline constexpr const char* kTmccTooShort =
    "A TMCC must last at least 3 super-frames,\nso that the next TMCC can be announced 2 super-frames ahead.";
inline constexpr const char* kMemoryTsArray = "Memory Exception occurred : CTSARRAY.";

// Runs.
inline constexpr const char* kSetATmcc = "Please set a TMCC.";
inline constexpr const char* kSetTmcc = "Please set TMCC.";
inline constexpr const char* kSetATsFile = "Please set a TS file.";
inline constexpr const char* kSetTsFiles = "Please set TS files.";
inline constexpr const char* kSelectATsFile = "Please select a TS file.";
// Has no closing punctuation because CheckFreeSpace passes it through WithPath, which adds the
// separator and the quoted path.
inline constexpr const char* kFileNotOpenNoDrive = "File not open";
// Ends inside an open quote on purpose: CheckFreeSpace appends the folder and the closing quote,
// so "/out" reads as drive '/out'. WithPath does not suit it, as it would add a second kind of
// quote.
inline constexpr const char* kInsufficientSpace = "Insufficient disk free space in the drive '";
inline constexpr const char* kErrFileNotOpen = "Error: File not open.";
inline constexpr const char* kErrCannotRead = "Error: cannot read file.";
inline constexpr const char* kErrCannotWrite = "Error: cannot write file";
inline constexpr const char* kBufferFull = "Plexor Buffer is full!";
inline constexpr const char* kChangeIndication =
    "Change-Indication in TMCC Basic Information is active. The Data after that are ignored.";

// Demultiplexing.
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kInputNotOpen = "Error: file not open";
inline constexpr const char* kCannotGetTmcc = "Error: cannot get TMCC Information";
inline constexpr const char* kOver2G =
    "The file size is over 2G bytes.\nThis program cannot search for TMCC over 2G bytes.";
inline constexpr const char* kNotFoundTmcc = "Error: not found TMCC.";
inline constexpr const char* kNotFoundTs = "Error: not found TS.";
inline constexpr const char* kSelectTsToSave = "Please select a TS to save.";

// Probing a TS file for the TS editor.
inline constexpr const char* kNoSyncByte = "Not found Sync-Byte(47H) in first some packets.";
inline constexpr const char* kIsThisTs = "Error: This file is TS format ?";
// The basic information occupies bytes 188 to 195 of a packet, so a packet of 188 bytes ends just
// before it.
inline constexpr const char* kPacket188 = "This Packet Size is 188, TMCC Basic Information is lost.";
inline constexpr const char* kPacket208 = "This Packet Size is 208. Is this TS with TMCC Basic Information ?";
inline constexpr const char* kNoSuperFrameIndicator = "Not found Super-Frame Indicator in TMCC Basic Information";

// Configuration files (shown with the path appended).
inline constexpr const char* kCfgBadFormat = "Unexpected file format.";
inline constexpr const char* kCfgReadFailed = "Failed to open document.";
inline constexpr const char* kCfgSaveFailed = "Failed to save document.";

// Does not begin with '/', so OutputFolder treats it as a path that is not absolute, and
// CheckFreeSpace would refuse it with kErrNoDrive if it were listed as an output.
inline constexpr const char* kDummyPath = "<Dummy>";

// "text : "path"".
inline std::string WithPath(std::string_view text, std::string_view path) {
    // Copies the text first, so the result owns its characters and both views may point at
    // temporaries. "File not open" with "/a/b.ts" becomes File not open : "/a/b.ts". An empty path
    // still gets its pair of quotes, and quotes within a path are not escaped.
    std::string s(text);
    s += " : \"";
    s += path;
    s += '"';
    return s;
}

}  // namespace plexor::msg
