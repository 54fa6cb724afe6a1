#pragma once
// The option cards that need more than control bits, on the hardware the program runs on: the register
// layer of the fitted card (IEEE 1394, SMPTE 310M, ISDB-T modulator) is made here, handed to its block of
// the instrument and started at the option-port start-up; the 1394 card's bus resets and the
// modulator's events go to the main window.

#include <cstdint>
#include <memory>
#include <string>

#include "orbitrax/engine/CKivaDriver.h"
#include "orbitrax/engine/OptionInterface.h"

class CInstrument;
namespace platform {
class MessageQueue;
}
namespace orbitrax {
class LinkCard;
class ModulatorCard;
class ModulatorEventMonitor;
class OptionEventMonitor;
class Smpte310mCard;
}  // namespace orbitrax

struct COptionPortsConfig {
    // The folder of the modulator's FPGA files; empty: "kvr_config" in the working directory.
    std::string modulatorFolder;
    // The maker's 24-bit vendor id that the 1394 card presents (ROM, GUID, UNIT INFO).
    uint32_t ieee1394VendorId = 0x56454C;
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
    // The event monitor of the 1394 card or the modulator (nothing for the other boards): 0 or -1.
    int StartEventMonitor(platform::MessageQueue& mainWindow);
    // Set before Start: the modulator's folder (empty keeps the configured one).
    void SetModulatorFolder(const std::string& folder) { m_config.modulatorFolder = folder; }
    void SetIeee1394VendorId(uint32_t id) { m_config.ieee1394VendorId = id & 0xFFFFFF; }
    // The versions :SYSTem:OPTions? reports after the option type, from the card's own registers: the
    // modulator's five, the 1394 and 310M cards' version word as its low and high 16 bits. The count
    // filled, or -1 for a board whose versions are the card library's.
    int OptionVersions(int values[5]) const;
    // Monitor stopped, cards closed, the instrument's blocks let go of them (the card's orderly end,
    // while the instrument still lives).
    void Stop();

private:
    std::shared_ptr<orbitrax::CKivaDriver> m_driver;
    COptionPortsConfig m_config;
    CInstrument* m_instrument = nullptr;
    std::unique_ptr<orbitrax::Smpte310mCard> m_smpte310m;
    std::unique_ptr<orbitrax::LinkCard> m_link;
    std::unique_ptr<orbitrax::OptionEventMonitor> m_linkMonitor;
    std::unique_ptr<orbitrax::ModulatorCard> m_modulator;
    std::unique_ptr<orbitrax::ModulatorEventMonitor> m_modulatorMonitor;
};
