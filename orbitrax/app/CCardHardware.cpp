/*
 * Builds a simulated PCI bus from the configuration and stacks the card library, option ports,
 * clock programmer, instrument engine and event monitor on it. Callers reach the card through one
 * object, which mostly forwards to the layer that does the work. The card library and the option
 * ports share one driver, so both act on the same bus. The engine is made on the first EngineFor
 * call and the monitor takes its pointer when it starts, so EngineFor belongs before
 * StartEventMonitor. Shutdown begins with the monitor, because it works on the card and asks the
 * engine for its state.
 */
#include "orbitrax/app/CCardHardware.h"

#include "hwsim/StreamPort.h"
#include "hwsim/options/Ieee1394Board.h"
#include "hwsim/options/Ieee1394StreamTaps.h"
#include "hwsim/options/ModulatorBoard.h"
#include "hwsim/options/ModulatorStreamTap.h"
#include "orbitrax/engine/CSimDriver.h"
#include "platform/MessageQueue.h"
#include "platform/Trace.h"

// The monitor's view of the main window and the engines.
class CCardHardware::MonitorHost : public orbitrax::CHardwareMonitorHost {
public:
    MonitorHost(platform::MessageQueue& window, CCardInstrumentEngine* engine)
        : m_window(window), m_engine(engine) {}
    void PostEngineError(orbitrax::EngineEventMessage event) override { m_window.Post(event.ToMessage()); }
    bool CaptureRecording() override { return m_engine && m_engine->CaptureRecording(); }
    void StopCapture() override {
        if (m_engine) m_engine->StopCaptureForOverflow();
    }
    void MarkCaptureStopped() override {}
    bool PlaybackRunning() override {
        // A file-list play is left out, so the monitor learns of it through FileListPlayRunning
        // alone and can stop it separately.
        return m_engine && m_engine->PlaybackRunning() && !m_engine->FileListPlayRunning();
    }
    bool FileListPlayRunning() override { return m_engine && m_engine->FileListPlayRunning(); }
    void StopFileListPlay() override {
        if (m_engine) m_engine->StopPlayback();
    }

private:
    platform::MessageQueue& m_window;
    CCardInstrumentEngine* m_engine;
};

// The layers are made bottom up because each is handed the one before: the bus goes to the driver,
// the driver to the card, the card to the clock bus and the clock bus to the clock programmer.
CCardHardware::CCardHardware(CCardHardwareConfig config) : m_config(std::move(config)) {
    hwsim::BusConfig bus;
    bus.mainBoards = m_config.mainBoards;
    bus.optionBoard = static_cast<int>(m_config.optionBoard);
    bus.fault = m_config.fault;
    bus.clock = m_config.clock;
    m_bus = std::make_shared<hwsim::PciBus>(bus);
    orbitrax::CardSinks sinks;
    sinks.log = [](const std::string& line) { platform::TraceLine(line); };
    auto driver = std::make_shared<orbitrax::CSimDriver>(m_bus);
    m_card = std::make_unique<orbitrax::CCardLibrary>(driver, orbitrax::CardTimings{}, sinks);
    m_optionPorts = std::make_unique<COptionPorts>(driver, COptionPortsConfig{m_config.modulatorFolder});
    m_clockBus = std::make_unique<orbitrax::CCardClockBus>(*m_card);
    m_clock = std::make_unique<orbitrax::CClockProgrammer>(*m_clockBus);
}

// The monitor goes first, as it refers to both the card and m_host. After it, each user goes
// before what it refers to: the engine before the clock programmer, that before the clock bus, and
// the card last.
CCardHardware::~CCardHardware() {
    if (m_monitor) m_monitor->Stop();
    m_monitor.reset();
    m_optionPorts.reset();
    m_engine.reset();
    m_clock.reset();
    m_clockBus.reset();
    m_card.reset();
}

int CCardHardware::OpenPorts(std::string& error) {
    hwsim::MainBoard* board = m_bus->Main(0);
    if (!board) return 0;  // no board to carry them; the card's open reports that
    std::unique_ptr<hwsim::StreamPort> play, record;
    // Both ports are opened before either is handed to the board. If the record port fails, the
    // play port goes with its unique_ptr and the board keeps what it had.
    if (hwsim::OpenStreamPort(m_config.playPort, hwsim::PortDirection::Output, play, error) != 0) return -1;
    if (hwsim::OpenStreamPort(m_config.recordPort, hwsim::PortDirection::Input, record, error) != 0)
        return -1;
    // The modulator card reads the played stream's IIPs on its way out.
    if (auto* modulator = dynamic_cast<hwsim::ModulatorBoard*>(m_bus->Option()))
        play = std::make_unique<hwsim::ModulatorStreamTap>(std::move(play), *modulator);
    // The 1394 card sends the play output onto its bus and takes its record input from it.
    if (auto* link = dynamic_cast<hwsim::Ieee1394Board*>(m_bus->Option())) {
        play = std::make_unique<hwsim::Ieee1394PlayTap>(std::move(play), *link);
        record = std::make_unique<hwsim::Ieee1394RecordTap>(std::move(record), *link);
    }
    board->SetPlayPort(std::move(play));
    board->SetRecordPort(std::move(record));
    return 0;
}

int CCardHardware::OpenCard() {
    return m_card->OpenCard();
}

orbitrax::OptionBoard CCardHardware::OptionBoard() {
    return m_card->OptionBoard();
}

InstrumentEngine* CCardHardware::EngineFor(CInstrument& instrument) {
    // The engine stays bound to the instrument of the first call; later calls return the same
    // engine whatever they pass. Its status callback looks up the board each time and gives empty
    // text on a bus without one.
    if (!m_engine) {
        m_engine = std::make_unique<CCardInstrumentEngine>(instrument, *m_card, *m_clock, [this] {
            const hwsim::MainBoard* board = m_bus->Main(0);
            return board ? board->PortStatusText(hwsim::PortDirection::Input) : std::string();
        });
    }
    return m_engine.get();
}

int CCardHardware::ApplyClockSource(orbitrax::ClockSource source) {
    // Without an engine there are no instrument settings to take a rate from, so the reference is
    // programmed with a default ratio and the 310M port flag off.
    if (m_engine) return m_engine->ApplyClockSource(source);
    return m_clock->ProgramReferenceClock(source, orbitrax::RateRatio{}, false);
}

void CCardHardware::SetOptionCardSettings(const OptionCardSettings& settings) {
    // An empty folder falls back to the configured one, whereas a zero vendor ID leaves the
    // earlier ID in force.
    m_optionPorts->SetModulatorFolder(settings.modulatorFolder.empty() ? m_config.modulatorFolder
                                                                       : settings.modulatorFolder);
    if (settings.ieee1394VendorId) m_optionPorts->SetIeee1394VendorId(settings.ieee1394VendorId);
}

int CCardHardware::OptionVersions(int values[5]) {
    const int n = m_optionPorts->OptionVersions(values);
    if (n >= 0) return n;
    uint32_t hw = 0, code = 0;
    const bool ok = m_card->OptionBoardVersions(hw, code) == 0;
    values[0] = ok ? static_cast<int>(hw) : -1;
    values[1] = ok ? static_cast<int>(code) : -1;
    return 2;
}

int CCardHardware::StartOptionPort(CInstrument& instrument) {
    return m_optionPorts->Start(instrument, m_card->OptionBoard());
}

int CCardHardware::StartEventMonitor(platform::MessageQueue& mainWindow) {
    if (m_monitor) return -1;
    if (m_optionPorts->StartEventMonitor(mainWindow) < 0)
        platform::TraceLine("option event monitor not started");
    // The host copies the engine pointer as it stands now. If it is null, the capture and playback
    // queries answer false for as long as this host lives, even if an engine is made later.
    m_host = std::make_unique<MonitorHost>(mainWindow, m_engine.get());
    m_monitor = std::make_unique<orbitrax::CHardwareMonitor>(*m_card, *m_host);
    return m_monitor->Start();
}

int CCardHardware::StopPlay() {
    // The engine's playback ends before the pump it feeds is stopped.
    if (m_engine) m_engine->StopPlayback();
    return m_card->StopPump(orbitrax::PumpDirection::Play);
}

int CCardHardware::StopCapture() {
    return m_card->StopPump(orbitrax::PumpDirection::Record);
}

// The engines free their own work buffers once they are wired in; the card library holds none outside
// its pumps, which StopPlay and StopCapture have ended.
void CCardHardware::FreeWorkBuffers() {}

int CCardHardware::CloseCard() {
    // The monitor waits on the card's events; it ends before they go.
    if (m_monitor) m_monitor->Stop();
    m_optionPorts->Stop();
    return m_card->CloseCard();
}
