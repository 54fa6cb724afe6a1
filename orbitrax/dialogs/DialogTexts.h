/*
 * Holds the message texts as constant arrays that live as long as the program, which lets the
 * Check methods return plain pointers to them, with nullptr meaning no refusal. Each source file
 * that includes this gets its own copies, so tell messages apart by content and not by address.
 * Some texts are printf formats and need their arguments filled in before they are shown.
 */
#pragma once
// Every text the instrument's dialogs show, written once. The rate texts of the clock arithmetic live
// beside it (RateRatio.h) and are used from there.

namespace orbitrax::dialogs {

// ---- Clock family ----
constexpr char kDivideByZero[] = "Error: Divide by zero";
constexpr char kDataRateOutOfRange[] = "Data Rate is out of range.";
// The \n is part of the message and splits it over two lines.
constexpr char kSlowerThanOriginal[] = "Data Rate must be faster than the original\nunder Fixed ES Rate mode.";

// ---- Record target ----
constexpr char kRecordSizeZero[] = "Record size must be more than zero.";
// Returned by the target dialog for a disk capture with a pre-trigger part, where the need is
// three times the size less that part.
constexpr char kNoSpaceWithPreTrigger[] =
    "There is an insufficient disk free space for the record size and pre-trigger size.";
// The target dialog's answer when the size alone exceeds the free space, with no pre-trigger part
// counted.
constexpr char kNoSpaceForSize[] = "There is an insufficient disk free space for the record size.";
// Shown by the target dialog's Apply, not its Check, since a running capture is only tested there.
constexpr char kNotInRecordingChange[] = "This item cannot be changed in recording.";

// ---- Start/Stop Position ----
constexpr char kStopOutOfRange[] = "Stop Position is out of range.";
// By its wording an equal start and stop is refused as well.
constexpr char kStopNotAboveStart[] = "Stop Position must be more than Start Position.";
constexpr char kLengthOutOfLimits[] = "A number of packets (or bytes) is out of limits.";

// ---- Timer ----
constexpr char kInvalidTime[] = "Invalid Time is appointed.";
// A question, shown with OK and Cancel; only OK ends the wait.
constexpr char kAbortTimer[] = "Are you sure you want to abort a timer mode ?";
constexpr char kSelectDataFile[] = "Please select a data file.";
constexpr char kPlayModeText[] = "Play Mode";
constexpr char kRecordModeText[] = "Record Mode";

// ---- Non-TS sync ----
constexpr char kPsyncIntervalOutOfLimits[] = "Psync Interval is out of limits.";
constexpr char kDvalidWidthOutOfLimits[] = "Dvalid Width is out of limits.";
// Here equality is allowed, unlike the start and stop message above.
constexpr char kIntervalBelowWidth[] = "Psync Interval must be more than or equal to Dvalid Width.";

// ---- PCR ----
constexpr char kPcrBaseOutOfLimits[] = "PCR Base Value is out of limits.";
constexpr char kPcrExtOutOfLimits[] = "PCR Extension Value is out of limits.";
// Takes two long arguments, minimum first; %ld does not match a plain int or an int64_t on every
// platform.
constexpr char kPeriodOutOfLimits[] = "Period is out of limits.\nMin: %ld, Max: %ld";
constexpr char kAmplitudeOutOfLimits[] = "Amplitude is out of limits.\nMin: %ld, Max: %ld";
// Takes one argument only, the minimum: the maximum is fixed text because it depends on the period
// entered.
constexpr char kPulseWidthOutOfLimits[] = "Pulse Width is out of limits.\nMin: %ld, Max: (Period - 1)";
constexpr char kStressOnOtherPid[] = "Error: PCR Stress Function is already applied.";

// ---- ISDB-T ----
constexpr char kBadChannel[] = "Bad Channel Number";
constexpr char kPasswordWrong[] = "Password is not correct.";
constexpr char kAskSaveCal[] = "Do you want to save CAL data to NVRAM?";
// A yes here discards the data, while a yes to the question above saves it.
constexpr char kAskExitWithoutSave[] = "Do you want to exit without saving data?";
constexpr char kCalErrorOccurred[] = "Error occurred";
// The calibration's string-table messages 40007 to 40017.
constexpr char kMsgICoarse[] = "DAC I coarse gain, out of range";      // 40007
constexpr char kMsgIFine[] = "DAC I fine gain, out of range";          // 40008
constexpr char kMsgIOffset[] = "DAC I offset, out of range";           // 40009
constexpr char kMsgQCoarse[] = "DAC Q coarse gain, out of range";      // 40010
constexpr char kMsgQFine[] = "DAC Q fine gain, out of range";          // 40011
constexpr char kMsgQOffset[] = "DAC Q offset, out of range";           // 40012
constexpr char kMsgChannel[] = "Channel Number, out of range";         // 40013
constexpr char kMsgEnterCal[] = "Cannot enter calibration mode";       // 40014
constexpr char kMsgExitCal[] = "Cannot exit calibration mode";         // 40015
constexpr char kMsgLoadCal[] = "Cannot load calibration data";         // 40016
constexpr char kMsgSaveCal[] = "Cannot save calibration data";         // 40017

// ---- Others, TDT/TOT, Communication ----
constexpr char kDateTimeOutOfRange[] = "Date/Time is out of range.";
// The text has no placeholder, so the refused number is not shown.
constexpr char kInvalidPort[] = "Invalid Port Number";

// ---- IEEE 1394 ----
constexpr char kSelectInstrumentPress[] = "Select a instrument.";
constexpr char kSelectInstrument[] = "Please select a instrument.";
// Takes one int, the node number, printed after the '#'.
constexpr char kCannotConnect[] = "Cannot connect to 1394 node : #%d";
constexpr char kCannotDisconnect[] = "Cannot disconnect from 1394 node";
constexpr char kSelectSource[] = "Please select a source device.";
constexpr char kSourceIsDestination[] = "Error: Source is the same as Destination.";
constexpr char kNoDataStream[] = "No data stream between selected nodes";
constexpr char kSelectNode[] = "Please select a 1394 node.";

}  // namespace orbitrax::dialogs
