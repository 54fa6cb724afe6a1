#pragma once
// The frame's commands that open the instrument's dialogs: each builds its controller from the
// instrument, runs it through the dialog seam and, on OK, applies what it hands back. The face's dialogs
// (UserDialogs::OpenDialog) run these for the menu commands. What only other parts know (the record rate,
// the tree's cursor, the option cards' operations) comes in through Context; a missing part leaves its
// dialog showing what it can, or not opening, as said per item. An option card whose operations are not
// there behaves as a card without nodes (IEEE 1394) or one whose every operation fails (calibration).

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "orbitrax/analysis/AnalysisTypes.h"
#include "orbitrax/app/OptionPortSettings.h"
#include "orbitrax/app/PasswordHash.h"
#include "orbitrax/dialogs/CCalibrationPasswordDialog.h"
#include "orbitrax/dialogs/CExternalReferenceDialog.h"
#include "orbitrax/dialogs/CStatusDialog.h"
#include "orbitrax/dialogs/IInstrumentDialogs.h"
#include "platform/MessageQueue.h"

class CInstrument;
class UserInterface;

namespace orbitrax::dialogs {

class I1394Link;
class IIsdbtCalibration;

class CDialogCommands {
public:
    struct Context {
        // The data file the document has open (empty: none).
        std::function<std::string()> dataFile;
        // Play mode: the data file is opened again to analyse it (a changed standard or number format).
        std::function<void()> reanalyse;
        // The measured record input rate in bit/s (0 while unknown).
        std::function<uint64_t()> recordRateBps;
        // Waits while the window goes on (the Target dialog gives the input 1.1 s to be measured).
        std::function<void(int ms)> wait;
        // The record interface has the D-valid input ("Ignore Dvalid" enabled).
        std::function<bool()> ignoreDvalidOffered;
        // The free bytes of the RAM-mode buffer (the disk's come from the instrument).
        std::function<uint64_t()> ramBufferBytes;
        // The PCR item under the tree's cursor: its PID and the item's second PID (pid -1: none).
        std::function<void(int& pid, int& pid2)> stressPidAtCursor;
        // The tree marks the stressed PCR item.
        std::function<void(int pid, int pid2)> markStressPid;
        // The loaded file's ISDB-T information; nullptr: the dialog does not open.
        std::function<const orbitrax::analysis::IsdbtInfo*()> isdbtInfo;
        std::function<BoardVersions()> boardVersions;
        // The option cards' operations (nullptr while the option layer does not provide them).
        I1394Link* link1394 = nullptr;
        IIsdbtCalibration* calibration = nullptr;
        std::string calibrationPasswordHash = kDefaultCalibrationPasswordHash;  // the registry's setting
        std::function<std::time_t()> now;
    };

    CDialogCommands(CInstrument& instrument, UserInterface& ui, IInstrumentDialogs& dialogs, Context context);

    // A WM_COMMAND this object owns: handled set, and the command's result (0 or a negative code).
    intptr_t Handle(const platform::Message& message, bool& handled);
    // A command id this object owns.
    static bool Owns(uintptr_t command);

    // The commands one by one (each returns 0, or the code of a refusal already shown).
    int Clock();
    int Target();
    int Timer();
    int StartStop();
    int NonTsSync();
    int PcrInitialValue();
    int PcrAccuracy();
    int IsdbtInformation();
    int RfParameter();
    int RfClockSource();
    int Calibration();
    int Other();
    int Communication();
    int Status();
    int Ieee1394(Ieee1394Mode mode);
    int Probe();
    int ModulatorChannel();

private:
    bool RunDefaultClock(RateRatio& ratio);
    bool RunExternalReference(ReferenceChoice& choice);
    int ShowResult(int rc);
    // Record mode: the input monitor stops while a 1394 dialog is up; a running capture beeps instead.
    bool HoldMonitor();
    void ReleaseMonitor(bool held);
    std::time_t Now() const { return m_context.now ? m_context.now() : std::time(nullptr); }
    uint64_t RecordRate() const { return m_context.recordRateBps ? m_context.recordRateBps() : 0; }
    I1394Link& Link() const;
    IIsdbtCalibration& CalibrationCard() const;

    CInstrument& m_instrument;
    UserInterface& m_ui;
    IInstrumentDialogs& m_dialogs;
    Context m_context;
};

}  // namespace orbitrax::dialogs
