#pragma once
// The texts of Plexor's windows, written once: messages of the commands and dialogs, the formats of the
// tree items, the progress texts and the file dialog filters.

namespace plexor::ui {

// Navigation and editing.
inline constexpr const char* kFirstTmcc = "Current is the first TMCC.";
inline constexpr const char* kLastTmcc = "Current is the last TMCC.";
inline constexpr const char* kOnlyOneItem = "Only one item is permitted in this mode.";
inline constexpr const char* kRemoveTmcc = "Are you sure you want to remove this TMCC ?";
inline constexpr const char* kRemoveTs = "Are you sure you want to remove this TS ?";
inline constexpr const char* kSelectATs = "Please select a TS.";
inline constexpr const char* kCannotDelete = "Error: cannot delete this item.";
inline constexpr const char* kConfirmCaption = "Confirm";
inline constexpr const char* kDemuxNoChange = "Error: cannot change a configuration in DeMux mode.";
// While a run reads the document, its configuration stays as it is.
inline constexpr const char* kRunGoingOn = "The configuration cannot be changed while it is being executed.";

// Edit TS Information.
inline constexpr const char* kDivideByZero = "Error: Divide by zero";
inline constexpr const char* kSlotsInvalid = "A number of Slots is invalid.";
inline constexpr const char* kContractOverLimit = "A number of Contract Slots is over the limit : %d";
inline constexpr const char* kLqSameAsHq = "Modulation of LQ Layer is the same as HQ Layer.";
inline constexpr const char* kRateOverEffective = "Data Rate is over the limit of effective slots.";
inline constexpr const char* kEffectiveSlots = "Effective Slots : %d  ( %.6f Mbps )";
inline constexpr const char* kSTmccRate = "( %.6f Mbps )";

// DEMUX dialog.
inline constexpr const char* kEnterPath = "Please enter a file path of TS%d.";
inline constexpr const char* kAlreadyExists = " already exists.\nDo you want to raplace it?";
inline constexpr const char* kSelectFolder = "Select Folder";
inline constexpr const char* kRowPath = "%s/TS%d.trp";

// Tree items.
inline constexpr const char* kTmccItem = "TMCC : %02d, %s, %s, %4d";
inline constexpr const char* kEmptyTmccItem = "TMCC : 0, 00:00:00:000, 00:00:00:000, 0";
inline constexpr const char* kTsItem = "TS%d : %s, %2d, \"%s\", %2d, 0x%04X";

// Progress window.
inline constexpr const char* kExecuting = "Executing....";
inline constexpr const char* kHoursRemaining = "%d Hours Remaining";
inline constexpr const char* kOneHourRemaining = "1 Hour Remaining";
inline constexpr const char* kMinutesRemaining = "%d Minutes Remaining";
inline constexpr const char* kOneMinuteRemaining = "1 Minute Remaining";
inline constexpr const char* kSecondsRemaining = "%d Seconds Remaining";
inline constexpr const char* kOneSecondRemaining = "1 Second Remaining";

// File dialogs, in the framework's "text|pattern|" form.
inline constexpr const char* kTsFilter = "TS File (*.trp;*.ts)|*.trp;*.ts|All Files (*.*)|*.*|";
inline constexpr const char* kPlexoredFilter = "Plexored TS File (*.trp;*.ts)|*.trp;*.ts|All Files (*.*)|*.*|";
inline constexpr const char* kCfgFilter = "Configuration Files (*.cfg)|*.cfg|All Files (*.*)|*.*|";

inline constexpr const char* kVersion = "Version %s";
inline constexpr const char* kProgramVersion = "1.0";

}  // namespace plexor::ui
