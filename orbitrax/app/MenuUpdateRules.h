#pragma once
// Whether a menu item or toolbar button is enabled and ticked: a function of the mode, the opened file's
// type and packet size, the option board and the settings, computed here once for every face. The face
// asks when a popup opens (and when a toolbar shows), so the items always follow the instrument.

#include <cstdint>

#include "orbitrax/app/InstrumentSettings.h"
#include "orbitrax/app/OptionPortSettings.h"
#include "orbitrax/engine/OptionInterface.h"
#include "ts/StreamType.h"

class CInstrument;

// What the rules look at, taken from the instrument in one go (or written out by a test).
struct MenuContext {
    bool recordMode = false;
    ts::StreamType fileType = ts::StreamType::Arib;  // the opened data file's type
    orbitrax::OptionBoard board = orbitrax::OptionBoard::None;
    bool toolbarVisible = true;
    bool ieee1394Connected = false;
    InstrumentSettings settings;
    Ieee1394PortSettings ieee1394;
    Smpte310mPortSettings smpte310m;
    IsdbTModulatorSettings modulator;

    // The file's own packet size is known (the analysis found one: not a Non TS file).
    bool FilePacketSizeKnown() const { return settings.m_defaultPacketSize != 0; }
    bool Port310mMode() const { return board == orbitrax::OptionBoard::Smpte310m && smpte310m.m_port310m; }
    // A TS file that is restamped: not Non TS, M-TMCC or PartialTS.
    bool UpdatableFile() const {
        return fileType != ts::StreamType::NonTs && fileType != ts::StreamType::MTmcc &&
               fileType != ts::StreamType::PartialTs;
    }
};

MenuContext MenuContextOf(const CInstrument& instrument, bool toolbarVisible);

struct CommandUi {
    bool enabled = true;
    bool checked = false;

    bool operator==(const CommandUi&) const = default;
};

// Any command id; one the rules do not know is enabled and not ticked.
CommandUi UpdateCommand(uintptr_t id, const MenuContext& context);
