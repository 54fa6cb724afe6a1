/*
 * Turns the stored port settings and the selected nodes into calls on the link card. The two Apply
 * methods write the flags and the data path for a direction, and Connect runs the one that fits
 * the instrument's mode before it joins the nodes. m_connected is this side's own note of a
 * connection, which BusResetSeen compares with the card's state. A missing or closed card lets the
 * set-up calls succeed, but makes Connect and BusReset fail with the not-open code.
 */
#include "orbitrax/app/CIeee1394Port.h"

#include <cstdio>

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/InstrumentResult.h"
#include "orbitrax/app/ResultTexts.h"
#include "orbitrax/options/LinkCard.h"

using orbitrax::LinkCard;

namespace {
// The card's data path: where the stream comes from (type) and where it goes (value bits).
constexpr int kFrom1394 = 1, kFromBoard = 2, kFromAsi = 4;
// Destinations are bits and may be combined: play passes 1 | 4 = 5 to feed the 1394 side and the
// ASI output together.
constexpr int kTo1394 = 1, kToBoard = 2, kToAsi = 4;

// Zero is kept apart because the card error formula would turn it into -25000.
int CardResult(int rc) {
    return rc == 0 ? kInstrumentOk : Ieee1394CardError(rc);
}
}  // namespace

std::string Ieee1394ConnectText(int result) {
    if (const char* text = EngineResultText(result)) return text;
    char text[64];
    // Subtracting the code for 0 gives back the card's own number: -24995, if it has no engine
    // text, ends in "#5".
    std::snprintf(text, sizeof text, "Cannot connect to 1394 node : #%d", result - Ieee1394CardError(0));
    return text;
}

// The connection flag and the attached card are left alone.
void CIeee1394Port::ResetToDefaults() {
    m_s = Ieee1394PortSettings{};
    m_sourceNode = -1;
    m_destNode = -1;
}

int CIeee1394Port::SetPartialTs(bool on) {
    // The assignment is handed over as a function, so the instrument can refuse the change before
    // it is made.
    return m_instrument->ChangeRecordSide([&] { m_s.m_partialTs = on; });
}

int CIeee1394Port::SetInputAsi(bool asi) {
    return m_instrument->ChangeRecordSide([&] { m_s.m_inputAsi = asi; });
}

// Only Probe has a card mode of its own. Tuner shares the point-to-point mode, and ToTuner tells
// the card the difference when connecting.
int CIeee1394Port::CardMode() const {
    return m_s.m_mode == Ieee1394Mode::Probe ? LinkCard::kProbeMode : LinkCard::kPointToPointMode;
}

int CIeee1394Port::SetMode(Ieee1394Mode mode) {
    if (!IsValid(mode)) return kInstrumentRefused;
    // Stored even if no card is open or the card then fails; Initialise brings the stored mode to
    // the card.
    m_s.m_mode = mode;
    if (m_card && m_card->IsOpen()) {
        // Must come before SetMode, after which the old mode can no longer be compared. A change
        // between two settings with the same card mode keeps the connection flag.
        if (m_card->Mode() != CardMode()) m_connected = false;
        const int rc = m_card->SetMode(CardMode());
        if (rc != 0) return CardResult(rc);
    }
    return kInstrumentOk;
}

int CIeee1394Port::SetToTuner(bool on) {
    m_s.m_toTuner = on;
    return kInstrumentOk;
}

int CIeee1394Port::SetAsiFormat(AsiFormat format) {
    if (!IsValid(format)) return kInstrumentRefused;
    m_s.m_asiFormat = format;
    return kInstrumentOk;
}

int CIeee1394Port::Initialise() {
    if (!m_card || m_card->Open() != 0) return kInstrumentRefused;
    if (m_card->SetMode(CardMode()) != 0) return kInstrumentRefused;
    m_connected = false;
    return m_instrument->IsRecordMode() ? ApplyForRecord() : ApplyForPlay();
}

int CIeee1394Port::ApplyForPlay() {
    if (!m_card || !m_card->IsOpen()) return kInstrumentOk;
    const CInstrument& inst = *m_instrument;
    m_card->SetFlag192(inst.PlayStreamType() == ts::StreamType::PartialTs);
    // The card's second flag carries its ASI output's format: set for packets.
    m_card->SetSecondFlag(m_s.m_asiFormat != AsiFormat::Byte);
    const int size = inst.Settings().m_packetSize;
    // Size 204 gives code 2, 208 gives 3, and any other size, such as 188, gives 0.
    m_card->SetPacketSizeCode(size == 204 ? 2 : size == 208 ? 3 : 0);
    return CardResult(m_card->SetDataPath(kFromBoard, kTo1394 | kToAsi));
}

int CIeee1394Port::ApplyForRecord() {
    if (!m_card || !m_card->IsOpen()) return kInstrumentOk;
    // The same test as in CHardwareEvents::OnIeee1394BusEvent, which decides whether a bus reset
    // stops a capture; the two must agree.
    const bool from1394 = !m_s.m_inputAsi && !m_instrument->Settings().m_recordFromSpi;
    // The partial TS setting counts only for the 1394 input; with the ASI input the flag is off
    // even if the setting is on.
    m_card->SetFlag192(from1394 && m_s.m_partialTs);
    return CardResult(m_card->SetDataPath(from1394 ? kFrom1394 : kFromAsi, kToBoard));
}

void CIeee1394Port::EnterPlayMode() {
    if (!m_card || !m_card->IsOpen()) return;
    // The card is asked here, not m_connected. A point-to-point connection stays up.
    if (m_card->ConnectionKind() == LinkCard::Kind::Probe) {
        m_card->Disconnect();
        m_connected = false;
    }
    ApplyForPlay();
}

int CIeee1394Port::Connect() {
    const bool probe = m_s.m_mode == Ieee1394Mode::Probe;
    // Checked before the card, so a missing selection is reported even when the card is closed.
    // Only probe mode needs the destination.
    if (m_sourceNode < 0 || (probe && m_destNode < 0)) return kNo1394NodeSelected;
    if (!m_card || !m_card->IsOpen()) return Ieee1394CardError(LinkCard::kNotOpen);
    // The direction follows the mode the instrument is in: talk in Play mode, listen in Record mode.
    const int setup = m_instrument->IsRecordMode() ? ApplyForRecord() : ApplyForPlay();
    if (setup != kInstrumentOk) return setup;
    // Selected nodes are indices into Catalog's list, which starts at bus position 1, so index 2
    // is position 3.
    const int rc = probe ? m_card->ProbeConnect(m_sourceNode + 1, m_destNode + 1)
                         : m_card->PointToPointConnect(m_sourceNode + 1, ToTuner() ? 1 : 0);
    m_connected = rc == 0;
    return CardResult(rc);
}

int CIeee1394Port::Disconnect() {
    if (!m_card || !m_card->IsOpen()) {
        m_connected = false;
        return kInstrumentOk;
    }
    const int rc = m_card->Disconnect();
    // Cleared whatever the card answers.
    m_connected = false;
    return CardResult(rc);
}

int CIeee1394Port::BusReset() {
    if (!m_card || !m_card->IsOpen()) return Ieee1394CardError(LinkCard::kNotOpen);
    // Cleared before the reset, so the bus event that follows finds NoConnection, not Ended.
    m_connected = false;
    return CardResult(m_card->BusReset());
}

// Only reports; the caller clears the flag through SetConnected when the connection has ended.
CIeee1394Port::BusResetEffect CIeee1394Port::BusResetSeen() const {
    if (!m_connected) return BusResetEffect::NoConnection;
    if (m_card && m_card->IsOpen() && m_card->ConnectionState() != LinkCard::Connection::None)
        return BusResetEffect::StillConnected;
    return BusResetEffect::Ended;
}

std::vector<orbitrax::NodeCatalogEntry> CIeee1394Port::Catalog(int& rc) const {
    std::vector<orbitrax::NodeCatalogEntry> nodes;
    if (!m_card) {
        rc = Ieee1394CardError(LinkCard::kNotOpen);
        return nodes;
    }
    int count = 0, own = 0;
    int card = m_card->NodeCount(count, own);
    // Position 0 is left out, as the list holds the other nodes: a count of 3 reads positions 1
    // and 2. The first failed read ends the loop.
    for (int position = 1; card == 0 && position < count; ++position) {
        orbitrax::NodeCatalogEntry e;
        card = m_card->CatalogEntry(position, e);
        if (card == 0) nodes.push_back(e);
    }
    rc = CardResult(card);
    // A partly read list is thrown away, so entries are returned only with a good rc.
    if (rc != kInstrumentOk) nodes.clear();
    return nodes;
}

int CIeee1394Port::OwnNode(orbitrax::NodeCatalogEntry& out) const {
    if (!m_card) return Ieee1394CardError(LinkCard::kNotOpen);
    int count = 0, own = 0;
    // Asked for its return code: the entry is copied out only if this succeeds, otherwise out is
    // untouched.
    const int rc = m_card->NodeCount(count, own);
    if (rc != 0) return CardResult(rc);
    out = m_card->OwnEntry();
    return kInstrumentOk;
}

uint32_t CIeee1394Port::Version() const {
    return m_card ? m_card->Version() : 0;
}
