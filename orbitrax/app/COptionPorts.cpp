#include "orbitrax/app/COptionPorts.h"

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/options/ModulatorCard.h"
#include "orbitrax/options/ModulatorEventMonitor.h"
#include "orbitrax/options/Smpte310mCard.h"
#include "platform/MessageQueue.h"

COptionPorts::COptionPorts(std::shared_ptr<orbitrax::CKivaDriver> driver, COptionPortsConfig config)
    : m_driver(std::move(driver)), m_config(std::move(config)) {}

// The instrument may be gone by now (the application ends before its hardware): only the cards go.
COptionPorts::~COptionPorts() {
    m_modulatorMonitor.reset();
    m_smpte310m.reset();
    m_modulator.reset();
}

int COptionPorts::Start(CInstrument& instrument, orbitrax::OptionBoard board) {
    m_instrument = &instrument;
    switch (board) {
        case orbitrax::OptionBoard::Smpte310m: {
            m_smpte310m = std::make_unique<orbitrax::Smpte310mCard>(m_driver, board);
            instrument.Smpte310m().AttachCard(m_smpte310m.get());
            return instrument.Smpte310m().Initialise();
        }
        case orbitrax::OptionBoard::IsdbtModulator: {
            m_modulator = std::make_unique<orbitrax::ModulatorCard>(m_driver, board);
            if (!m_config.modulatorFolder.empty()) m_modulator->SetConfigFolder(m_config.modulatorFolder);
            instrument.Modulator().AttachCard(m_modulator.get());
            const int rc = instrument.Modulator().Initialise();
            // The reason first (which file, which folder), then the start-up's own message.
            if (rc != 0) instrument.Ui().ShowMessage(MessageKind::Warning, "ISDB-T modulator: " + m_modulator->LastError());
            return rc;
        }
        default:
            return 0;
    }
}

int COptionPorts::StartEventMonitor(platform::MessageQueue& mainWindow) {
    if (!m_modulator || !m_modulator->IsOpen()) return 0;
    // Posted, not sent: the monitor must never hold up the card's end while the window is gone.
    m_modulatorMonitor = std::make_unique<orbitrax::ModulatorEventMonitor>(
        *m_modulator, [&mainWindow](orbitrax::EngineEventMessage m) { mainWindow.Post(m.ToMessage()); });
    return m_modulatorMonitor->Start();
}

void COptionPorts::Stop() {
    m_modulatorMonitor.reset();
    if (m_instrument) {
        m_instrument->Smpte310m().AttachCard(nullptr);
        m_instrument->Modulator().AttachCard(nullptr);
        m_instrument = nullptr;
    }
    m_smpte310m.reset();
    m_modulator.reset();
}
