/*
 * Answers two questions about a menu command id: which instrument setting it sets and when its
 * item is ticked, and which dialog caption belongs to it. A setting row pairs a setter call with a
 * test on the MenuContext, so both halves have to name the same setting or the tick would not
 * follow the click. Dialog commands sit in a separate list of ids and captions. Both lists are
 * constant and scanned from the top, and an id that a list lacks yields null.
 */
#include "orbitrax/app/CommandTable.h"

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/WindowMessages.h"

using namespace orbitrax;

namespace {

using C = const MenuContext&;
using I = CInstrument&;

// Two rows for each on/off pair, one per value of a choice.
#define ON_OFF(on, off, setter, field)                                         \
    {on, [](I i) { return i.setter(true); }, [](C c) { return c.field; }}, {   \
        off, [](I i) { return i.setter(false); }, [](C c) { return !c.field; } \
    }
// One row for one value of a choice. The tick compares the field with the value the setter gets,
// so a value without a row ticks nothing: with m_sync at PlaySync::NonTs both sync rows stay
// clear. The value is pasted in as text, so the lambdas capture nothing and convert to the plain
// function pointers of SettingCommand; a captured variable would not compile.
#define CHOICE(id, setter, value, field)                                              \
    {                                                                                 \
        id, [](I i) { return i.setter(value); }, [](C c) { return c.field == value; } \
    }

}  // namespace

// Built on the first call and kept until the program ends, so references and row pointers taken
// from it stay valid.
const std::vector<SettingCommand>& SettingCommands() {
    // The play source pair and the record memory pair share one flag. While m_ramSource is false,
    // kCmdSourceDisk and kCmdRecordDisk are both ticked, whichever of them was chosen.
    static const std::vector<SettingCommand> table = {
        // Play side
        ON_OFF(kCmdUpdateOn, kCmdUpdateOff, SetUpdate, settings.m_update),
        ON_OFF(kCmdSourceRam, kCmdSourceDisk, SetRamSource, settings.m_ramSource),
        ON_OFF(kCmdRecordRam, kCmdRecordDisk, SetRamSource, settings.m_ramSource),
        ON_OFF(kCmdLoopOn, kCmdLoopOff, SetLoop, settings.m_loop),
        ON_OFF(kCmdAutoPlayOn, kCmdAutoPlayOff, SetAutoPlay, settings.m_autoPlay),
        CHOICE(kCmdSyncTsPacket, SetSync, PlaySync::TsPacket, settings.m_sync),
        CHOICE(kCmdSyncSuperFrame, SetSync, PlaySync::SuperFrame, settings.m_sync),
        // Record side
        ON_OFF(kCmdOverwrite, kCmdNewFile, SetOverwrite, settings.m_overwrite),
        ON_OFF(kCmdSourceSpi, kCmdSourceOption, SetRecordFromSpi, settings.m_recordFromSpi),
        // The option interface
        CHOICE(kCmdLevelEcl, SetLevel, SignalLevel::Ecl, settings.m_level),
        CHOICE(kCmdLevelTtl, SetLevel, SignalLevel::Ttl, settings.m_level),
        CHOICE(kCmdLevelLvds, SetLevel, SignalLevel::Lvds, settings.m_level),
        CHOICE(kCmdFormatParallel, SetFormat, DataFormat::Parallel, settings.m_format),
        CHOICE(kCmdFormatSerial, SetFormat, DataFormat::Serial, settings.m_format),
        ON_OFF(kCmdClockRise, kCmdClockFall, SetClockRising, settings.m_clockRising),
        CHOICE(kCmdAsiByte, SetAsiFormat, AsiFormat::Byte, settings.m_asiFormat),
        CHOICE(kCmdAsiPacket, SetAsiFormat, AsiFormat::Packet, settings.m_asiFormat),
        ON_OFF(kCmdThroughOutOn, kCmdThroughOutOff, SetThroughOut, settings.m_throughOut),
        ON_OFF(kCmdUsePsyncOn, kCmdUsePsyncOff, SetUsePsync, settings.m_usePsync),
        ON_OFF(kCmdSingleEnd, kCmdDifferential, SetSingleEnded, settings.m_singleEnded),
        ON_OFF(kCmdTerminationOn, kCmdTerminationOff, SetTermination, settings.m_termination),
        ON_OFF(kCmdExpansionIn, kCmdExpansionOut, SetExpansionIn, settings.m_expansionIn),
        CHOICE(kCmdPiClock1, SetPiClock, PiClock::X1, settings.m_piClock),
        CHOICE(kCmdPiClock2, SetPiClock, PiClock::X2, settings.m_piClock),
        CHOICE(kCmdPiClock4, SetPiClock, PiClock::X4, settings.m_piClock),
        CHOICE(kCmdPiClock8, SetPiClock, PiClock::X8, settings.m_piClock),
        // The option blocks
        {kCmd1394InputAsi, [](I i) { return i.Ieee1394().SetInputAsi(true); },
         [](C c) { return c.ieee1394.m_inputAsi; }},
        {kCmd1394Input1394, [](I i) { return i.Ieee1394().SetInputAsi(false); },
         [](C c) { return !c.ieee1394.m_inputAsi; }},
        {kCmdPartialTsOn, [](I i) { return i.Ieee1394().SetPartialTs(true); },
         [](C c) { return c.ieee1394.m_partialTs; }},
        {kCmdPartialTsOff, [](I i) { return i.Ieee1394().SetPartialTs(false); },
         [](C c) { return !c.ieee1394.m_partialTs; }},
        {kCmd1394AsiByte, [](I i) { return i.Ieee1394().SetAsiFormat(AsiFormat::Byte); },
         [](C c) { return c.ieee1394.m_asiFormat == AsiFormat::Byte; }},
        {kCmd1394AsiPacket, [](I i) { return i.Ieee1394().SetAsiFormat(AsiFormat::Packet); },
         [](C c) { return c.ieee1394.m_asiFormat == AsiFormat::Packet; }},
        {kCmd310mAsiByte, [](I i) { return i.Smpte310m().SetAsiFormat(AsiFormat::Byte); },
         [](C c) { return c.smpte310m.m_asiFormat == AsiFormat::Byte; }},
        {kCmd310mAsiPacket, [](I i) { return i.Smpte310m().SetAsiFormat(AsiFormat::Packet); },
         [](C c) { return c.smpte310m.m_asiFormat == AsiFormat::Packet; }},
    };
    return table;
}

// With a duplicate id the upper row would win. The pointer leads into the static table, so the
// caller does not own it and may keep it.
const SettingCommand* FindSettingCommand(uintptr_t id) {
    for (const auto& row : SettingCommands()) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

namespace {

// The caption points at a string literal, so it can be handed out without a copy or an owner.
struct DialogCommand {
    uintptr_t id;
    const char* caption;
};

// The dialogs of both mode menus, the tree's pop-ups and the option boards' popups and bars.
constexpr DialogCommand kDialogCommands[] = {
    {kCmdClock, "Clock"},
    {kCmdSyncNonTs, "Set Non-TS Sync"},
    {kCmdPcrInitial, "PCR Initial Value"},
    {kCmdStartStop, "Start/Stop Position"},
    {kCmdTimer, "Timer Play/Record"},
    {kCmdOther, "Others"},
    {kCmdTarget, "Target"},
    {kCmdPcrAccuracy, "PCR Inaccuracy"},
    {kCmdIsdbtInformation, "ISDB-T Information"},
    {kCmdCommunication, "Communication"},
    {kCmdStatus, "STATUS"},
    {kCmdPtoPConnect, "IEEE1394"},
    {kCmdTunerConnect, "IEEE1394"},
    {kCmdProbe, "IEEE 1394"},
    {kCmdRfParameter, "ISDB-T RF Parameter"},
    {kCmdModulatorChannel, "ISDB-T RF Parameter"},
    {kCmdRfClockSource, "ISDB-T Clock Source"},
    {kCmdCalibration, "ISDB-T Calibration Password"},
};

}  // namespace

// A caption does not identify its command: kCmdPtoPConnect and kCmdTunerConnect both give
// "IEEE1394", and kCmdRfParameter and kCmdModulatorChannel share one as well. Tell commands apart
// by id.
const char* DialogCommandCaption(uintptr_t id) {
    for (const DialogCommand& c : kDialogCommands) {
        if (c.id == id) return c.caption;
    }
    return nullptr;
}

// Fills a new list in table order at each call, so a row added to kDialogCommands appears here and
// in DialogCommandCaption together.
std::vector<uintptr_t> DialogCommandIds() {
    std::vector<uintptr_t> ids;
    for (const DialogCommand& c : kDialogCommands) ids.push_back(c.id);
    return ids;
}
