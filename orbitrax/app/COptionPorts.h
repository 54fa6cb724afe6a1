#pragma once
// The option cards that need more than control bits, on the hardware the program runs on: the register
// layer of the fitted card (SMPTE 310M, ISDB-T modulator) is made here, handed to its block of the
// instrument and started at the option-port start-up; the modulator's events go to the main window.

#include <memory>
#include <string>

#include "orbitrax/engine/CKivaDriver.h"
#include "orbitrax/engine/OptionInterface.h"

class CInstrument;
namespace platform {
class MessageQueue;
}
namespace orbitrax {
class ModulatorCard;
class ModulatorEventMonitor;
class Smpte310mCard;
}  // namespace orbitrax

struct COptionPortsConfig {
    // The folder of the modulator's FPGA files; empty: "kvr_config" in the working directory.
    std::string modulatorFolder;
};

class COptionPorts {
public:
    COptionPorts(std::shared_ptr<orbitrax::CKivaDriver> driver, COptionPortsConfig config = {});
    ~COptionPorts();
    COptionPorts(const COptionPorts&) = delete;
    COptionPorts& operator=(const COptionPorts&) = delete;

    // The option-port start-up for the fitted board: 0, or -1 when its card cannot be started (the
    // modulator shows why first). Boards without a register layer of their own start as they are.
    int Start(CInstrument& instrument, orbitrax::OptionBoard board);
    // The modulator's event monitor (nothing for the other boards): 0 or -1.
    int StartEventMonitor(platform::MessageQueue& mainWindow);
    // Monitor stopped, cards closed, the instrument's blocks let go of them (the card's orderly end,
    // while the instrument still lives).
    void Stop();

private:
    std::shared_ptr<orbitrax::CKivaDriver> m_driver;
    COptionPortsConfig m_config;
    CInstrument* m_instrument = nullptr;
    std::unique_ptr<orbitrax::Smpte310mCard> m_smpte310m;
    std::unique_ptr<orbitrax::ModulatorCard> m_modulator;
    std::unique_ptr<orbitrax::ModulatorEventMonitor> m_modulatorMonitor;
};
