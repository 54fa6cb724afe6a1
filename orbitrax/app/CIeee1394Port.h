#pragma once
// The IEEE 1394 option's block (option board 5): its stored settings, the nodes chosen for a connection,
// and its part in a run over the card's register layer (LinkCard). A play sends the output to the 1394
// transmitter (and the card's ASI output); a record takes the 1394 receive (with the source packet
// headers for partial TS) or the ASI input. A connection is made with the block's mode: probe listens
// between the chosen source and destination; point-to-point connects to the chosen node as talker in
// Play mode and as listener in Record mode, to a tuner when the mode or the to-tuner flag says so.
//
// Results: 0, kNo1394NodeSelected (-24000) when the nodes the mode needs are not chosen, or the card's
// code n as Ieee1394CardError(n) = n - 25000 (7, no data stream, gives -24993). Its record-side setters
// go through the instrument, so that a change in Record mode restarts the input or is refused during a
// capture.

#include <cstdint>
#include <string>
#include <vector>

#include "orbitrax/app/OptionPortSettings.h"
#include "orbitrax/options/LinkConfigRom.h"

class CInstrument;
namespace orbitrax {
class LinkCard;
}

class CIeee1394Port {
public:
    explicit CIeee1394Port(CInstrument& instrument) : m_instrument(&instrument) {}

    // The stored settings to their defaults, and no nodes selected.
    void ResetToDefaults();
    const Ieee1394PortSettings& Stored() const { return m_s; }
    void Restore(const Ieee1394PortSettings& stored) { m_s = stored; }

    // Record side: restart the input in Record mode, refused during a capture.
    int SetPartialTs(bool on);
    int SetInputAsi(bool asi);
    // A change of mode ends the connection and resets the bus (the card presents the mode in its ROM).
    int SetMode(Ieee1394Mode mode);
    int SetToTuner(bool on);
    int SetAsiFormat(AsiFormat format);

    // Not stored: the selected nodes (indices into the node catalogue, -1 none) and the connection.
    int SourceNode() const { return m_sourceNode; }
    int DestNode() const { return m_destNode; }
    void SelectNodes(int source, int dest) {
        m_sourceNode = source;
        m_destNode = dest;
    }
    bool Connected() const { return m_connected; }
    void SetConnected(bool connected) { m_connected = connected; }

    // ---- The card ----
    void AttachCard(orbitrax::LinkCard* card) { m_card = card; }
    orbitrax::LinkCard* Card() const { return m_card; }
    // Opens the card in the stored mode: 0, or -1 ("Not initialize 1394 port").
    int Initialise();
    // Play set-up: from the main board to the 1394 transmitter and the ASI output, 192-byte source
    // packets for a PartialTS file, the packet size. Record set-up: the 1394 receive or the ASI input.
    int ApplyForPlay();
    int ApplyForRecord();
    // Play mode: a probe connection (a record-only listening) is dropped, and the port set up for play.
    void EnterPlayMode();
    int Connect();
    int Disconnect();
    int BusReset();
    // The other nodes of the bus, in catalogue order (position 1 first); rc 0 or the card's code.
    std::vector<orbitrax::NodeCatalogEntry> Catalog(int& rc) const;
    int OwnNode(orbitrax::NodeCatalogEntry& out) const;
    // The main window's view of a bus reset it was told of. The event comes after the reset, and a
    // connection made in between (a mode change's reset, then a connect) is alive: only what the card no
    // longer has ended. Without a card a known connection counts as ended.
    enum class BusResetEffect { NoConnection, Ended, StillConnected };
    BusResetEffect BusResetSeen() const;
    // Record mode: a connection to a tuner can be made (not in probe mode).
    bool TunerAllowed() const { return m_s.m_mode != Ieee1394Mode::Probe; }
    // Whether the connection goes to a tuner: the tuner mode, or the to-tuner flag.
    bool ToTuner() const { return m_s.m_mode == Ieee1394Mode::Tuner || m_s.m_toTuner; }
    // The card's version word (low 16 bits hardware, high 16 bits code); 0 without a card.
    uint32_t Version() const;

    CInstrument& Instrument() const { return *m_instrument; }

private:
    int CardMode() const;

    CInstrument* m_instrument;
    Ieee1394PortSettings m_s;
    orbitrax::LinkCard* m_card = nullptr;
    int m_sourceNode = -1;
    int m_destNode = -1;
    bool m_connected = false;
};

// The texts of a connection's result: -24993 "No data stream between selected nodes", -24000 "Please
// select a 1394 node.", another failure "Cannot connect to 1394 node : #%d" with the card's code.
std::string Ieee1394ConnectText(int result);
