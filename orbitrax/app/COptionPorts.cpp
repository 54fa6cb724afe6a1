#include "orbitrax/app/COptionPorts.h"

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/options/LinkCard.h"
#include "orbitrax/options/ModulatorCard.h"
#include "orbitrax/options/ModulatorEventMonitor.h"
#include "orbitrax/options/OptionEventMonitor.h"
#include "orbitrax/options/Smpte310mCard.h"
#include "platform/MessageQueue.h"

COptionPorts::COptionPorts(std::shared_ptr<orbitrax::CKivaDriver> driver, COptionPortsConfig config)
    : m_driver(std::move(driver)), m_config(std::move(config)) {}

// The instrument may be gone by now (the application ends before its hardware): only the cards go.
COptionPorts::~COptionPorts() {
    m_linkMonitor.reset();
    m_modulatorMonitor.reset();
    m_link.reset();
    m_smpte310m.reset();
    m_modulator.reset();
}

int COptionPorts::Start(CInstrument& instrument, orbitrax::OptionBoard board) {
    m_instrument = &instrument;
    switch (board) {
        case orbitrax::OptionBoard::Ieee1394: {
            m_link = std::make_unique<orbitrax::LinkCard>(m_driver, board, m_config.ieee1394VendorId);
            instrument.Ieee1394().AttachCard(m_link.get());
            return instrument.Ieee1394().Initialise();
        }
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
            if (rc != 0)
                instrument.Ui().ShowMessage(MessageKind::Warning,
                                            "ISDB-T modulator: " + m_modulator->LastError());
            return rc;
        }
        default:
            return 0;
    }
}

int COptionPorts::StartEventMonitor(platform::MessageQueue& mainWindow) {
    if (m_link && m_link->IsOpen()) {
        // Each bus reset: the main window refreshes the 1394 state (posted, as the modulator's below).
        m_linkMonitor = std::make_unique<orbitrax::OptionEventMonitor>(
            std::vector<std::string>{orbitrax::kLinkEventNames[0]}, [&mainWindow](int) {
                mainWindow.Post(
                    orbitrax::EngineEventMessage{orbitrax::EngineEvent::Ieee1394BusEvent, 0}.ToMessage());
            });
        return m_linkMonitor->Start();
    }
    if (!m_modulator || !m_modulator->IsOpen()) return 0;
    // Posted, not sent: the monitor must never hold up the card's end while the window is gone.
    m_modulatorMonitor = std::make_unique<orbitrax::ModulatorEventMonitor>(
        *m_modulator, [&mainWindow](orbitrax::EngineEventMessage m) { mainWindow.Post(m.ToMessage()); });
    return m_modulatorMonitor->Start();
}

void COptionPorts::Stop() {
    m_linkMonitor.reset();
    m_modulatorMonitor.reset();
    if (m_instrument) {
        m_instrument->Ieee1394().AttachCard(nullptr);
        m_instrument->Smpte310m().AttachCard(nullptr);
        m_instrument->Modulator().AttachCard(nullptr);
        m_instrument = nullptr;
    }
    m_link.reset();
    m_smpte310m.reset();
    m_modulator.reset();
}

int COptionPorts::OptionVersions(int values[5]) const {
    if (m_link || m_smpte310m) {
        uint32_t word = 0;
        if (m_link)
            word = m_link->Version();
        else if (m_smpte310m->ReadVersion(word) != 0)
            word = 0;
        values[0] = static_cast<int>(word & 0xFFFF);
        values[1] = static_cast<int>(word >> 16);
        return 2;
    }
    if (m_modulator) {
        // The card reads them as 1044, control word, 1040, coder, framer; they are reported as 1044,
        // control word, coder, framer, 1040.
        const auto v = m_modulator->IsOpen() ? m_modulator->ReadVersions() : std::array<uint8_t, 5>{};
        const int order[5] = {0, 1, 3, 4, 2};
        for (int i = 0; i < 5; ++i) values[i] = v[static_cast<std::size_t>(order[i])];
        return 5;
    }
    return -1;
}
