#include "orbitrax/dialogs/CCommunicationDialog.h"

#include "orbitrax/dialogs/DialogFormat.h"
#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {

const char* CCommunicationDialog::TxText(int index) {
    static constexpr const char* kTexts[4] = {"LF", "CR", "CRLF", "LFCR"};
    return index >= 0 && index < 4 ? kTexts[index] : "";
}

const char* CCommunicationDialog::RxText(int index) {
    return index == 0 ? "LF" : index == 1 ? "CR" : "";
}

CCommunicationDialog::CCommunicationDialog(const RemoteSocketSettings& socket)
    : m_port(std::to_string(socket.port)),
      m_tx(socket.txTerm >= 0 && socket.txTerm < 4 ? socket.txTerm : 0),
      m_rx(socket.rxTerm == 1 ? 1 : 0) {}

void CCommunicationDialog::ChooseTx(int index) {
    if (index >= 0 && index < 4) m_tx = index;
}

void CCommunicationDialog::ChooseRx(int index) {
    if (index == 0 || index == 1) m_rx = index;
}

const char* CCommunicationDialog::Check() const {
    int64_t port = 0;
    if (m_port.empty() || !ReadWholeNumber(m_port, port) || port < kMinPort || port > kMaxPort) return kInvalidPort;
    return nullptr;
}

RemoteSocketSettings CCommunicationDialog::Result() const {
    return {int(ReadNumber(m_port)), m_tx, m_rx};
}

int CCommunicationDialog::Apply(CInstrument& instrument) const {
    instrument.SetRemoteSocket(Result());
    instrument.PostToMainWindow(orbitrax::RemoteNotifyMessage{orbitrax::RemoteNotify::Restart, 0}.ToMessage());
    return 0;
}

}  // namespace orbitrax::dialogs
