#pragma once
// The application's hardware over the card library, on the simulated PCI bus of this host: the bus is
// built from the configuration (main boards, option board, driver fault), the main board's play and
// record stream ports are opened, and the hardware event monitor reports to the main window.

#include <functional>
#include <memory>
#include <string>

#include "hwsim/PciBus.h"
#include "orbitrax/app/CCardInstrumentEngine.h"
#include "orbitrax/app/CHardwareAccess.h"
#include "orbitrax/app/COptionPorts.h"
#include "orbitrax/engine/CCardClockBus.h"
#include "orbitrax/engine/CCardLibrary.h"
#include "orbitrax/engine/CClockProgrammer.h"
#include "orbitrax/engine/CHardwareMonitor.h"

struct CCardHardwareConfig {
    int mainBoards = 1;
    orbitrax::OptionBoard optionBoard = orbitrax::OptionBoard::None;
    hwsim::DriverFault fault = hwsim::DriverFault::None;
    std::string playPort = "null";
    std::string recordPort = "null";
    std::string modulatorFolder;               // the modulator's FPGA files; empty: ./kvr_config
    std::shared_ptr<hwsim::ClockModel> clock;  // null: the board decodes its synthesisers
};

class CCardHardware : public CHardwareAccess {
public:
    explicit CCardHardware(CCardHardwareConfig config);
    ~CCardHardware() override;

    // Opens the stream ports named in the configuration: 0, or -1 with the reason in `error`.
    int OpenPorts(std::string& error);

    int OpenCard() override;
    orbitrax::OptionBoard OptionBoard() override;
    InstrumentEngine* EngineFor(CInstrument& instrument) override;
    int ApplyClockSource(orbitrax::ClockSource source) override;
    void SetOptionCardSettings(const OptionCardSettings& settings) override;
    int StartOptionPort(CInstrument& instrument) override;
    // The option versions of :SYSTem:OPTions? from the fitted card (COptionPorts::OptionVersions), else
    // the option board's hardware and code version (-1 each when it cannot be read); the count filled.
    int OptionVersions(int values[5]);
    int StartEventMonitor(platform::MessageQueue& mainWindow) override;
    int StopPlay() override;
    int StopCapture() override;
    void FreeWorkBuffers() override;
    int CloseCard() override;

    orbitrax::CCardLibrary& Card() { return *m_card; }
    hwsim::PciBus& Bus() { return *m_bus; }

private:
    class MonitorHost;

    CCardHardwareConfig m_config;
    std::shared_ptr<hwsim::PciBus> m_bus;
    std::unique_ptr<orbitrax::CCardLibrary> m_card;
    std::unique_ptr<COptionPorts> m_optionPorts;
    // One clock programmer for the start-up and the instrument: it keeps the shadows of registers that
    // cannot be read back.
    std::unique_ptr<orbitrax::CCardClockBus> m_clockBus;
    std::unique_ptr<orbitrax::CClockProgrammer> m_clock;
    std::unique_ptr<CCardInstrumentEngine> m_engine;
    std::unique_ptr<MonitorHost> m_host;
    std::unique_ptr<orbitrax::CHardwareMonitor> m_monitor;
};
