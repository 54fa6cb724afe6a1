#pragma once
// What the application's start-up and shutdown need from the hardware: open and close the card, the
// option board it found, the clock source, the hardware event monitor, and the stops and frees of the
// orderly end. CCardHardware does this over the card library; tests put a double here.

#include <cstdint>
#include <string>

#include "orbitrax/engine/CClockProgrammer.h"
#include "orbitrax/engine/OptionInterface.h"

class CInstrument;
class InstrumentEngine;
namespace platform {
class MessageQueue;
}

// The option cards' settings that live in the registry, handed over before the option-port start-up.
struct OptionCardSettings {
    std::string modulatorFolder;    // the modulator's FPGA files; empty: ./kvr_config
    uint32_t ieee1394VendorId = 0;  // the 1394 card's 24-bit vendor id
};

class CHardwareAccess {
public:
    virtual ~CHardwareAccess() = default;

    // The card library's code: 0 (or 1, already open) success; -1..-6 and others as it documents them.
    virtual int OpenCard() = 0;
    virtual orbitrax::OptionBoard OptionBoard() = 0;
    // The instrument's engine hooks over this hardware, once the card is open; null: none (the
    // instrument then keeps its settings without driving anything).
    virtual InstrumentEngine* EngineFor(CInstrument&) { return nullptr; }
    virtual int ApplyClockSource(orbitrax::ClockSource source) = 0;
    // The option-port start-up of the fitted board (its card opened and handed to its block): 0 or -1.
    virtual void SetOptionCardSettings(const OptionCardSettings&) {}
    virtual int StartOptionPort(CInstrument&) { return 0; }
    // Starts the thread that turns hardware events into WM_ENGINE_ERROR messages to the main window.
    virtual int StartEventMonitor(platform::MessageQueue& mainWindow) = 0;

    // The orderly end.
    virtual int StopPlay() = 0;
    virtual int StopCapture() = 0;
    virtual void FreeWorkBuffers() = 0;
    virtual int CloseCard() = 0;
};
