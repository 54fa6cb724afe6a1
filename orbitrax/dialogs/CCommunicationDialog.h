#pragma once
// "Communication": the remote-control socket's port and the terminators of what it sends and receives.
// OK stores them and has the remote-control subsystem restarted on them.

#include <string>

#include "orbitrax/app/CInstrument.h"

#include "orbitrax/dialogs/DialogFormat.h"

namespace orbitrax::dialogs {

class CCommunicationDialog {
public:
    static constexpr int kMinPort = 1024;
    static constexpr int kMaxPort = 65535;
    static const char* TxText(int index);  // "LF", "CR", "CRLF", "LFCR"
    static const char* RxText(int index);  // "LF", "CR"

    explicit CCommunicationDialog(const RemoteSocketSettings& socket);

    const std::string& PortText() const { return m_port; }
    void TypePort(std::string text) { m_port = std::move(text); }
    int TxIndex() const { return m_tx; }
    int RxIndex() const { return m_rx; }
    void ChooseTx(int index);
    void ChooseRx(int index);

    const char* Check() const;  // nullptr or kInvalidPort
    bool Accept(UserInterface& ui) const { return Passes(ui, Check()); }
    RemoteSocketSettings Result() const;
    // Stores the settings and posts the remote-control restart to the main window, which stops the
    // transport and starts it again on the stored port and terminators.
    int Apply(CInstrument& instrument) const;

private:
    std::string m_port;
    int m_tx;
    int m_rx;
};

}  // namespace orbitrax::dialogs
