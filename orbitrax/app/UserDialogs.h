#pragma once
// The frame's modal dialogs, as the frame asks for them: one call per dialog, each with the instrument
// to read from and a value record that comes in holding the current values and goes out holding what the
// user chose. Ok means "apply them"; the frame applies the record through the instrument's setters, so a
// dialog controller edits values and never a setting behind the frame's back. The few dialogs that act
// on an option block themselves (the IEEE 1394 node dialogs, the modulator's) get the instrument to act on.
//
// Every call of this base answers Cancelled: a face without dialogs (headless, or a window built without
// them) leaves the instrument as it was. The Qt face hands the frame an implementation of its own.

#include <cstdint>
#include <ctime>
#include <string>

#include "orbitrax/analysis/AnalysisTypes.h"
#include "orbitrax/analysis/NumericFormat.h"
#include "orbitrax/app/InstrumentSettings.h"
#include "orbitrax/app/OptionPortSettings.h"
#include "ts/StreamType.h"

class CInstrument;

enum class DialogResult { Ok, Cancelled };

// "&Open..." (the instrument's own file selector), "&Load Preset...", "&Save Preset...", "&Save...".
struct FileChoice {
    std::string folder;  // in: where the selector starts; out: the folder it was left in
    std::string path;    // in: the proposed name (save dialogs); out: the chosen file
};

// "&Clock...": the play rate, the clock source, the fixed ES rate and the external reference.
struct ClockDialogValues {
    uint32_t rateNum = 1, rateDen = 1;
    orbitrax::ClockSource clockSource = orbitrax::ClockSource::Internal;
    bool esRateFixed = false;
    ExternalReference extRef = ExternalReference::Ref10MHz;
    uint32_t extRefNum = 1, extRefDen = 1;
};

// Sync "&Non TS...".
struct NonTsSyncValues {
    bool psyncOn = false;
    int psyncInterval = 188;
    bool dvalidOn = false;
    int dvalidWidth = 188;
};

// "&PCR Initial Value...": 33 bits of base, 9 of extension.
struct PcrInitialValues {
    uint64_t base = 0;
    uint16_t ext = 0;
};

// "Sta&rt/Stop...".
struct StartStopValues {
    uint64_t start = 0, stop = 0;
    PositionFormat format = PositionFormat::Packets;
    bool ramReload = false;
};

// "&Timer Play..." / "Ti&mer Record...": the moment the run starts.
struct TimerValues {
    std::time_t startAt = 0;
};

// "&Other...".
struct OthersValues {
    ts::StreamType standard = ts::StreamType::Arib;
    orbitrax::analysis::NumericFormat numeric = orbitrax::analysis::NumericFormat::Hex;
    TriggerEdge externalStartStop = TriggerEdge::Off;
    bool spiOutput = true;
};

// "&Target..." (Record mode).
struct TargetValues {
    int sizeMB = 50;
    int triggerPercent = 0;
    bool ram = false;
    bool ignoreDvalid = false;
    bool bySize = false;
    bool unlimited = false;
    int seconds = 0;
};

// "&Communication...": the remote-control socket.
struct CommunicationValues {
    int port = 0xC000;
    int txTerm = 2;
    int rxTerm = 0;
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // ---- Files ----
    virtual DialogResult SelectDataFile(FileChoice& choice) { return Cancel(choice); }
    virtual DialogResult OpenPresetFile(FileChoice& choice) { return Cancel(choice); }
    virtual DialogResult SavePresetFile(FileChoice& choice) { return Cancel(choice); }
    // Record menu "&Save...": "Ts File (*.trp;*.ts)", default extension "trp".
    virtual DialogResult SaveRecordFile(FileChoice& choice) { return Cancel(choice); }

    // ---- Settings dialogs (the frame applies the record on Ok) ----
    virtual DialogResult Clock(const CInstrument&, ClockDialogValues&) { return DialogResult::Cancelled; }
    virtual DialogResult NonTsSync(const CInstrument&, NonTsSyncValues&) { return DialogResult::Cancelled; }
    virtual DialogResult PcrInitialValue(const CInstrument&, PcrInitialValues&) { return DialogResult::Cancelled; }
    virtual DialogResult StartStop(const CInstrument&, StartStopValues&) { return DialogResult::Cancelled; }
    virtual DialogResult Timer(const CInstrument&, TimerValues&) { return DialogResult::Cancelled; }
    virtual DialogResult Others(const CInstrument&, OthersValues&) { return DialogResult::Cancelled; }
    virtual DialogResult Target(const CInstrument&, TargetValues&) { return DialogResult::Cancelled; }
    // Tree pop-up "&PCR Accuracy Variation...": pid and pid2 come in set to the chosen item's.
    virtual DialogResult PcrInaccuracy(const CInstrument&, PcrStressSetting&) { return DialogResult::Cancelled; }
    virtual DialogResult Communication(const CInstrument&, CommunicationValues&) { return DialogResult::Cancelled; }

    // ---- Dialogs that show, or act on an option block themselves ----
    virtual DialogResult IsdbtInformation(const orbitrax::analysis::IsdbtInfo&) { return DialogResult::Cancelled; }
    virtual DialogResult Status(const CInstrument&) { return DialogResult::Cancelled; }
    // "PtoP &Connect..." (mode PointToPoint), the tuner connect (mode Tuner).
    virtual DialogResult Ieee1394Node(CInstrument&, Ieee1394Mode) { return DialogResult::Cancelled; }
    virtual DialogResult Ieee1394Probe(CInstrument&) { return DialogResult::Cancelled; }
    virtual DialogResult RfParameter(CInstrument&) { return DialogResult::Cancelled; }
    virtual DialogResult RfClockSource(CInstrument&) { return DialogResult::Cancelled; }
    virtual DialogResult Calibration(CInstrument&) { return DialogResult::Cancelled; }

private:
    static DialogResult Cancel(FileChoice&) { return DialogResult::Cancelled; }
};

// The dialogs of a face that has none: every one answers Cancelled.
UserDialogs& NoDialogs();
