// The 1394 link layer's connections (IEC 61883-1: plug control registers changed by read and
// compare-swap, channels and bandwidth at the isochronous resource manager), its settings and its node
// catalogue. The chip, the packets and the interrupt are in LinkCard.cpp.
#include <algorithm>

#include "orbitrax/options/Ieee1394Protocol.h"
#include "orbitrax/options/LinkCard.h"
#include "orbitrax/options/LinkChipRegisters.h"

namespace orbitrax {

using namespace ieee1394;
using namespace linkchip;

namespace {
const std::vector<uint8_t> kChangedRecord = {avc::kChanged, avc::kTape, avc::kOpRecord, 0x75};
const std::vector<uint8_t> kStablePlayForward = {avc::kStable, avc::kTape, avc::kOpPlay, 0x75};
const std::vector<uint8_t> kChangedWindStop = {avc::kChanged, avc::kTape, avc::kOpWind, 0x60};
const std::vector<uint8_t> kTransportStateQuery = {avc::kStatus, avc::kTape, avc::kOpTransportState, 0x7F};

std::vector<uint8_t> ChangedConnect(int plug) {
    return {avc::kChanged, avc::kUnit, avc::kOpConnect, 0xFF, 0xFF, static_cast<uint8_t>(plug), 0xFF, 0xFE};
}

std::vector<uint32_t> Request(uint16_t destination, uint32_t tcode, uint32_t offsetLow) {
    return {(uint32_t{destination} << 16) | (1u << 8) | (tcode << 4), kOffsetHigh, offsetLow};
}

uint32_t Raise(uint32_t v, int by) {
    return pcr::WithP2p(v, std::clamp(pcr::P2p(v) + by, 0, 63));
}
}  // namespace

// ---- Settings ----

int LinkCard::SetMode(int mode) {
    Scope s(*this);
    if (mode != kProbeMode && mode != kPointToPointMode) return kBadArgument;
    if (mode == m_mode) return kOk;
    if (m_connection != Connection::None || m_raised.allocatedChannel >= 0) DisconnectLocked();
    m_mode = mode;
    m_rom = BuildOwnConfigRom(m_vendorId, m_mode);
    if (m_card.IsOpen()) {
        WriteDataPath();
        InitiateBusReset();
    }
    return kOk;
}

int LinkCard::Mode() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_mode;
}

int LinkCard::SetDataPath(int type, int value) {
    Scope s(*this);
    if (type != 1 && type != 2 && type != 4) return kBadArgument;
    if (value < 0 || value > 7) return kOutOfRange;
    if ((type & value) & ~2) return kConflict;
    m_pathType = type;
    m_pathValue = value;
    if (m_card.IsOpen()) WriteDataPath();
    return kOk;
}

void LinkCard::SetFlag192(bool on) {
    Scope s(*this);
    m_flag192 = on;
    if (m_card.IsOpen()) WriteDataPath();
}

void LinkCard::SetSecondFlag(bool on) {
    Scope s(*this);
    m_second = on;
    if (m_card.IsOpen()) WriteDataPath();
}

void LinkCard::SetPacketSizeCode(int code) {
    Scope s(*this);
    m_packetSizeCode = code;
}

// ---- Remote registers ----

int LinkCard::ReadRemote(int phy, uint32_t offset, uint32_t& value) {
    if (phy == m_ownPhy) {
        value = OwnRegister(offset - kCsrLow);
        return 0;
    }
    Packet r;
    const uint16_t dest = NodeIdOf(phy);
    if (Transact(dest, Request(dest, kTcReadQuadlet, offset), r) != 0) return -1;
    if (r.Tcode() != kTcReadQuadletResponse || r.Rcode() != kRcComplete) return -1;
    value = r.Quadlet(3);
    return 0;
}

int LinkCard::LockRemote(int phy, uint32_t offset, uint32_t expected, uint32_t value, uint32_t& old) {
    const uint16_t dest = NodeIdOf(phy);
    std::vector<uint32_t> q = Request(dest, kTcLockRequest, offset);
    q.insert(q.end(), {(8u << 16) | kExtCompareSwap, expected, value});
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        Packet r;
        if (Transact(dest, q, r) != 0) continue;
        if (r.Tcode() != kTcLockResponse || r.Rcode() != kRcComplete) return -1;
        old = r.Quadlet(4);
        return 0;
    }
    return -1;
}

int LinkCard::ChangeRemotePcr(int phy, uint32_t offset, const std::function<uint32_t(uint32_t)>& change) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        uint32_t v = 0, old = 0;
        if (ReadRemote(phy, offset, v) != 0) return -1;
        if (LockRemote(phy, offset, v, change(v), old) != 0) return -1;
        if (old == v) return 0;
    }
    return -1;
}

int LinkCard::WriteFrame(int phy, uint32_t offset, const std::vector<uint8_t>& frame) {
    const uint16_t dest = NodeIdOf(phy);
    std::vector<uint32_t> q = Request(dest, kTcWriteBlock, offset);
    q.push_back(static_cast<uint32_t>(frame.size()) << 16);
    for (std::size_t i = 0; i < frame.size(); i += 4) {
        uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | (i + k < frame.size() ? frame[i + k] : 0);
        q.push_back(v);
    }
    Packet r;
    if (Transact(dest, q, r) != 0) return -1;
    return r.q.empty() || r.Rcode() == kRcComplete ? 0 : -1;
}

// The node's tape transport: the operand of its answer to TRANSPORT STATE (0xC2 recording, 0xC3
// playing). -1 when it does not answer (a node without AV/C).
int LinkCard::AskTransportState(int phy, uint8_t& mode) {
    const uint16_t from = NodeIdOf(phy);
    std::erase_if(m_fcpInbox, [&](const auto& e) { return e.first == from; });
    if (WriteFrame(phy, kFcpCommand, kTransportStateQuery) != 0) return -1;
    for (int idle = 0; idle < m_t.receiveWaitCycles;) {
        for (auto it = m_fcpInbox.begin(); it != m_fcpInbox.end(); ++it) {
            if (it->first == from && it->second.size() >= 4 && it->second[2] == avc::kOpTransportState) {
                mode = it->second[3];
                m_fcpInbox.erase(it);
                return 0;
            }
        }
        std::optional<Packet> p = ReadPacket();
        if (!p) {
            ++idle;
            WaitCycle();
            continue;
        }
        const bool reset = p->Tcode() == kTcSelfIds;
        HandlePacket(*p);
        if (reset) return -1;
    }
    return -1;
}

// ---- The isochronous resource manager ----

int LinkCard::IrmRead(uint32_t offset, uint32_t& value) {
    if (m_irm < 0) return -1;
    return ReadRemote(m_irm, offset, value);
}

// 0 swapped, 1 the register held another value, -1 failure.
int LinkCard::IrmCompareSwap(uint32_t offset, uint32_t expected, uint32_t value) {
    if (m_irm < 0) return -1;
    if (m_irm == m_ownPhy) {
        uint32_t* reg = offset == kBandwidthAvailable    ? &m_bandwidth
                        : offset == kChannelsAvailableHi ? &m_channelsHi
                        : offset == kChannelsAvailableLo ? &m_channelsLo
                                                         : nullptr;
        if (!reg) return -1;
        if (*reg != expected) return 1;
        *reg = value;
        return 0;
    }
    uint32_t old = 0;
    if (LockRemote(m_irm, offset, expected, value, old) != 0) return -1;
    return old == expected ? 0 : 1;
}

// 0 with the channel, kChannelCheck when none is free, -1 failure. Channels 32 and up first (the most
// significant bit of CHANNELS_AVAILABLE_LO is channel 32), then the highest free one below 32.
int LinkCard::AllocateChannel(int& channel) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        uint32_t lo = 0;
        if (IrmRead(kChannelsAvailableLo, lo) != 0) return -1;
        uint32_t reg = kChannelsAvailableLo, value = lo, bit = 0;
        for (int i = 0; i < 32 && !bit; ++i)
            if (lo & (0x80000000u >> i)) {
                bit = 0x80000000u >> i;
                channel = 32 + i;
            }
        if (!bit) {
            uint32_t hi = 0;
            if (IrmRead(kChannelsAvailableHi, hi) != 0) return -1;
            reg = kChannelsAvailableHi;
            value = hi;
            for (int j = 0; j < 32 && !bit; ++j)
                if (hi & (1u << j)) {
                    bit = 1u << j;
                    channel = 31 - j;
                }
        }
        if (!bit) return kChannelCheck;
        const int rc = IrmCompareSwap(reg, value, value & ~bit);
        if (rc == 0) return 0;
        if (rc < 0) return -1;
    }
    return -1;
}

void LinkCard::ReleaseChannel(int channel) {
    if (channel < 0 || channel > 63) return;
    const uint32_t reg = channel >= 32 ? kChannelsAvailableLo : kChannelsAvailableHi;
    const uint32_t bit = channel >= 32 ? 0x80000000u >> (channel - 32) : 1u << (31 - channel);
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        uint32_t v = 0;
        if (IrmRead(reg, v) != 0 || IrmCompareSwap(reg, v, v | bit) <= 0) return;
    }
}

void LinkCard::AllocateBandwidth() {
    uint32_t v = 0;
    if (IrmRead(kBandwidthAvailable, v) == 0 && v == kBandwidthAll &&
        IrmCompareSwap(kBandwidthAvailable, kBandwidthAll, kBandwidthTaken) == 0)
        m_raised.bandwidth = true;
}

void LinkCard::ReleaseBandwidth() {
    if (IrmCompareSwap(kBandwidthAvailable, kBandwidthTaken, kBandwidthAll) >= 0) m_raised.bandwidth = false;
}

// ---- Streams ----

int LinkCard::PhyOfPosition(int position) const {
    if (position < 1 || position > m_nodeCount - 1) return -1;
    const int phy = position - 1;
    return phy >= m_ownPhy ? phy + 1 : phy;
}

int LinkCard::SpeedTo(int phy) const {
    auto speed = [&](int p) {
        return p >= 0 && p < static_cast<int>(m_speeds.size()) ? m_speeds[static_cast<std::size_t>(p)] : 0;
    };
    return std::min(speed(m_ownPhy), speed(phy));
}

void LinkCard::StartReceive(int channel) {
    WriteChip(kRxControlReg, static_cast<uint32_t>(channel & 0x3F));
    WriteChip(kRxControlReg, kRun | static_cast<uint32_t>(channel & 0x3F));
}

void LinkCard::StartTransmit(int channel) {
    const uint32_t size = m_packetSizeCode == 2 ? 204 : m_packetSizeCode == 3 ? 208 : 188;
    WriteChip(kTxSizeReg, size);
    WriteChip(kTxSyncReg, 0x47);
    const uint32_t control =
        (static_cast<uint32_t>(SpeedTo(m_nodePhy) & 3) << 16) | static_cast<uint32_t>(channel & 0x3F);
    WriteChip(kTxControlReg, control);
    WriteChip(kTxControlReg, kRun | control);
}

void LinkCard::StopStreams() {
    if (!m_card.IsOpen()) return;
    WriteChip(kTxControlReg, ReadChip(kTxControlReg) & ~kRun);
    WriteChip(kRxControlReg, ReadChip(kRxControlReg) & ~kRun);
}

// ---- Connections ----

// Listening: the node's first output plug with a connection (or its first plug on a new channel), the
// own input plug and the node's output plug raised on it, and the receive started.
int LinkCard::Listen(int phy, bool toTuner) {
    uint32_t ompr = 0;
    if (ReadRemote(phy, kOmpr, ompr) != 0) return kConnectFailed;
    const int plugs = std::max(1, pcr::Plugs(ompr));
    int plug = -1, channel = -1;
    for (int i = 0; i < plugs && plug < 0; ++i) {
        uint32_t v = 0;
        if (ReadRemote(phy, kOpcr0 + 4 * static_cast<uint32_t>(i), v) != 0) return kConnectFailed;
        if (pcr::Connected(v)) {
            plug = i;
            channel = pcr::Channel(v);
        }
    }
    if (plug < 0) {
        plug = 0;
        const int rc = AllocateChannel(channel);
        if (rc == kChannelCheck) return kChannelCheck;
        if (rc != 0) return kConnectFailed;
        m_raised.allocatedChannel = channel;
    }
    AllocateBandwidth();
    m_ipcr = pcr::WithChannel(Raise(m_ipcr, 1), channel);
    m_raised.ownIpcr = true;
    StartReceive(channel);
    const uint32_t plugAt = kOpcr0 + 4 * static_cast<uint32_t>(plug);
    const int rate = SpeedTo(phy);
    if (ChangeRemotePcr(phy, plugAt, [&](uint32_t v) {
            return pcr::WithRate(pcr::WithChannel(Raise(v, 1), channel), rate);
        }) != 0) {
        DisconnectLocked();
        return kConnectFailed;
    }
    m_raised.remoteOpcrPhy = phy;
    m_raised.remoteOpcrPlug = plug;
    WriteFrame(phy, kFcpResponse, ChangedConnect(plug));
    if (toTuner) WriteFrame(phy, kFcpResponse, kChangedRecord);
    uint32_t check = 0;
    if (ReadRemote(phy, plugAt, check) != 0 || pcr::Channel(check) != channel) {
        DisconnectLocked();
        return kChannelCheck;
    }
    m_connection = Connection::Listening;
    m_kind = toTuner ? Kind::TunerListen : Kind::PlainListen;
    m_channel = channel;
    return kOk;
}

// An input connection from the node to the own input plug is dropped: both counters lowered, the
// channel released.
void LinkCard::DropInputFrom(int phy) {
    if (pcr::P2p(m_ipcr) == 0) return;
    const int channel = pcr::Channel(m_ipcr);
    uint32_t ompr = 0;
    if (ReadRemote(phy, kOmpr, ompr) == 0) {
        for (int i = 0; i < std::max(1, pcr::Plugs(ompr)); ++i) {
            const uint32_t at = kOpcr0 + 4 * static_cast<uint32_t>(i);
            uint32_t v = 0;
            if (ReadRemote(phy, at, v) != 0 || !pcr::Connected(v) || pcr::Channel(v) != channel) continue;
            ChangeRemotePcr(phy, at, [](uint32_t x) { return Raise(x, -1); });
            break;
        }
    }
    m_ipcr = Raise(m_ipcr, -1);
    m_raised.ownIpcr = false;
    if (m_raised.remoteOpcrPhy == phy) m_raised.remoteOpcrPhy = -1;
    WriteChip(kRxControlReg, ReadChip(kRxControlReg) & ~kRun);
    ReleaseChannel(channel);
    if (m_raised.allocatedChannel == channel) m_raised.allocatedChannel = -1;
}

// Talking plainly: on the channel the own output plug already shares with one of the node's input
// plugs, else on the channel of the node's first connected input plug, else on a new one; both plugs
// raised on it.
int LinkCard::TalkPlain(int phy) {
    DropInputFrom(phy);
    uint32_t impr = 0;
    if (ReadRemote(phy, kImpr, impr) != 0) return kConnectFailed;
    const int plugs = std::max(1, pcr::Plugs(impr));
    int first = -1;
    for (int j = 0; j < plugs; ++j) {
        uint32_t v = 0;
        if (ReadRemote(phy, kIpcr0 + 4 * static_cast<uint32_t>(j), v) != 0) return kConnectFailed;
        if (!pcr::Connected(v)) continue;
        if (pcr::Connected(m_opcr) && pcr::Channel(v) == pcr::Channel(m_opcr)) {
            m_channel = pcr::Channel(m_opcr);
            StartTransmit(m_channel);
            m_connection = Connection::Talking;
            m_kind = Kind::PlainTalk;
            return kOk;
        }
        if (first < 0) first = j;
    }
    int channel = -1;
    uint32_t firstValue = 0;
    if (first >= 0 && ReadRemote(phy, kIpcr0 + 4 * static_cast<uint32_t>(first), firstValue) == 0) {
        channel = pcr::Channel(firstValue);
    } else {
        first = 0;
        const int rc = AllocateChannel(channel);
        if (rc == kChannelCheck) return kChannelCheck;
        if (rc != 0) return kConnectFailed;
        m_raised.allocatedChannel = channel;
    }
    AllocateBandwidth();
    m_opcr = pcr::WithRate(pcr::WithChannel(Raise(m_opcr, 1), channel), SpeedTo(phy));
    m_raised.ownOpcr = true;
    const uint32_t plugAt = kIpcr0 + 4 * static_cast<uint32_t>(first);
    if (ChangeRemotePcr(phy, plugAt, [&](uint32_t v) { return pcr::WithChannel(Raise(v, 1), channel); }) !=
        0) {
        DisconnectLocked();
        return kConnectFailed;
    }
    m_raised.remoteIpcrPhy = phy;
    m_raised.remoteIpcrPlug = first;
    StartTransmit(channel);
    uint32_t check = 0;
    if (ReadRemote(phy, plugAt, check) != 0 || pcr::Channel(check) != channel) {
        DisconnectLocked();
        return kChannelCheck;
    }
    m_connection = Connection::Talking;
    m_kind = Kind::PlainTalk;
    m_channel = channel;
    return kOk;
}

int LinkCard::ProbeConnect(int source, int destination) {
    Scope s(*this);
    if (!m_card.IsOpen()) return kNotOpen;
    if (!m_ready) return kNotReady;
    if (m_mode != kProbeMode) return kWrongMode;
    const int src = PhyOfPosition(source), dst = PhyOfPosition(destination);
    if (src < 0) return kBadNode;
    if (dst < 0) return kBadDestination;
    if (src == dst) return kSameNode;
    if (m_connection != Connection::None) DisconnectLocked();
    for (int attempt = 0; attempt < m_t.probeTries; ++attempt) {
        if (attempt > 0)
            for (int i = 0; i < m_t.probeGapCycles; ++i) WaitCycle();
        uint32_t ompr = 0, impr = 0;
        if (ReadRemote(src, kOmpr, ompr) != 0 || ReadRemote(dst, kImpr, impr) != 0) continue;
        std::vector<uint32_t> outs, ins;
        for (int i = 0; i < std::max(1, pcr::Plugs(ompr)); ++i) {
            uint32_t v = 0;
            if (ReadRemote(src, kOpcr0 + 4 * static_cast<uint32_t>(i), v) == 0) outs.push_back(v);
        }
        for (int j = 0; j < std::max(1, pcr::Plugs(impr)); ++j) {
            uint32_t v = 0;
            if (ReadRemote(dst, kIpcr0 + 4 * static_cast<uint32_t>(j), v) == 0) ins.push_back(v);
        }
        // Only plugs that carry a connection: an idle plug's channel field says nothing.
        for (uint32_t o : outs) {
            for (uint32_t i : ins) {
                if (!pcr::Connected(o) || !pcr::Connected(i) || pcr::Channel(o) != pcr::Channel(i)) continue;
                m_channel = pcr::Channel(o);
                m_nodePhy = src;
                StartReceive(m_channel);
                m_connection = Connection::Listening;
                m_kind = Kind::Probe;
                m_node = source;
                m_dest = destination;
                return kOk;
            }
        }
    }
    return kConnectFailed;
}

int LinkCard::PointToPointConnect(int node, int toTuner) {
    Scope s(*this);
    if (!m_card.IsOpen()) return kNotOpen;
    if (!m_ready) return kNotReady;
    if (m_mode != kPointToPointMode) return kWrongMode;
    const int phy = PhyOfPosition(node);
    if (phy < 0) return kBadNode;
    if (toTuner != 0 && toTuner != 1) return kBadDestination;
    const bool listen = m_pathType & 1, talk = m_pathValue & 1;
    if (!listen && !talk) return kConflict;
    if (m_connection != Connection::None) DisconnectLocked();
    m_subMode = toTuner ? kSubModeTuner : kSubModePlain;
    m_nodePhy = phy;
    m_node = node;
    int rc = kOk;
    if (toTuner && !listen) {
        // The tuner connects itself to the own output plug; transmission starts on the cycle-second tick
        // that finds the plug raised.
        if (WriteFrame(phy, kFcpResponse, kStablePlayForward) != 0)
            rc = kConnectFailed;
        else {
            m_connection = Connection::Talking;
            m_kind = Kind::TunerTalk;
        }
    } else {
        uint8_t transport = 0;
        if (!toTuner && AskTransportState(phy, transport) == 0 &&
            (transport == avc::kOpRecord || transport == avc::kOpPlay))
            rc = kNodeBusy;
        else
            rc = listen ? Listen(phy, toTuner) : TalkPlain(phy);
    }
    if (rc != kOk) {
        m_node = m_nodePhy = -1;
        m_connection = Connection::None;
        m_kind = Kind::None;
    }
    return rc;
}

void LinkCard::CycleSecondTick() {
    if (m_kind != Kind::TunerTalk || m_channel >= 0 || pcr::P2p(m_opcr) == 0) return;
    DropInputFrom(m_nodePhy);
    m_channel = pcr::Channel(m_opcr);
    StartTransmit(m_channel);
}

int LinkCard::DisconnectLocked() {
    StopStreams();
    int failures = 0;
    const Raised r = m_raised;
    if (r.remoteOpcrPhy >= 0)
        failures += ChangeRemotePcr(r.remoteOpcrPhy, kOpcr0 + 4 * static_cast<uint32_t>(r.remoteOpcrPlug),
                                    [](uint32_t v) { return Raise(v, -1); }) != 0;
    if (r.remoteIpcrPhy >= 0)
        failures += ChangeRemotePcr(r.remoteIpcrPhy, kIpcr0 + 4 * static_cast<uint32_t>(r.remoteIpcrPlug),
                                    [](uint32_t v) { return Raise(v, -1); }) != 0;
    if (r.ownIpcr) m_ipcr = Raise(m_ipcr, -1);
    // A tuner raised the own output plug for its connection; it ends here too.
    if (r.ownOpcr || (m_kind == Kind::TunerTalk && pcr::P2p(m_opcr) > 0)) m_opcr = Raise(m_opcr, -1);
    if (r.allocatedChannel >= 0) ReleaseChannel(r.allocatedChannel);
    if (r.bandwidth) ReleaseBandwidth();
    if ((m_kind == Kind::TunerListen || m_kind == Kind::TunerTalk) && m_nodePhy >= 0)
        failures += WriteFrame(m_nodePhy, kFcpResponse, kChangedWindStop) != 0;
    m_raised = Raised{};
    m_connection = Connection::None;
    m_kind = Kind::None;
    m_node = m_dest = m_channel = m_nodePhy = -1;
    return failures ? kConnectFailed : kOk;
}

int LinkCard::Disconnect() {
    Scope s(*this);
    if (!m_card.IsOpen()) return kNotOpen;
    return DisconnectLocked();
}

// The PHY set up again (gap count, link active, not a contender), then a bus reset; the reset ends every
// connection, and the other nodes clear their counters and allocations with it.
int LinkCard::BusReset() {
    Scope s(*this);
    if (!m_card.IsOpen()) return kNotOpen;
    StopStreams();
    InitialisePhy();
    InitiateBusReset();
    return kOk;
}

// ---- Catalogue ----

int LinkCard::NodeCount(int& count, int& own) {
    Scope s(*this);
    if (!m_card.IsOpen()) return kNotOpen;
    if (!m_ready) return kNotReady;
    count = m_nodeCount;
    own = m_ownPhy;
    return kOk;
}

int LinkCard::FillCatalog() {
    const uint32_t generation = m_generation;
    std::vector<NodeCatalogEntry> catalog(static_cast<std::size_t>(m_nodeCount));
    for (int phy = 0; phy < m_nodeCount; ++phy) {
        NodeCatalogEntry e = phy == m_ownPhy ? OwnEntry() : ReadNodeTexts([&](uint32_t offset, uint32_t& v) {
            return ReadRemote(phy, kCsrLow + offset, v) == 0;
        });
        e.node = phy;
        catalog[static_cast<std::size_t>(phy)] = e;
        if (generation != m_generation) return kNotReady;  // a bus reset came between
    }
    m_catalog = std::move(catalog);
    return kOk;
}

int LinkCard::CatalogEntry(int position, NodeCatalogEntry& out) {
    Scope s(*this);
    if (!m_card.IsOpen()) return kNotOpen;
    if (!m_ready) return kNotReady;
    const int phy = PhyOfPosition(position);
    if (phy < 0) return kBadArgument;
    if (m_catalog.empty()) {
        const int rc = FillCatalog();
        if (rc != kOk) return rc;
    }
    out = m_catalog[static_cast<std::size_t>(phy)];
    return kOk;
}

NodeCatalogEntry LinkCard::OwnEntry() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    NodeCatalogEntry e;
    e.node = m_ownPhy;
    e.guidHigh = OwnGuidHigh(m_vendorId);
    e.guidLow = OwnGuidLow(m_mode);
    e.vendor = kOwnVendorText;
    e.model = kOwnModelText;
    return e;
}

uint32_t LinkCard::Version() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_card.IsOpen() ? ReadCard(kVersionReg) : 0;
}

LinkCard::Connection LinkCard::ConnectionState() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_connection;
}
LinkCard::Kind LinkCard::ConnectionKind() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_kind;
}
int LinkCard::ConnectedNode() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_connection == Connection::None ? -1 : m_node;
}
int LinkCard::ProbeDestination() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_kind == Kind::Probe ? m_dest : -1;
}
int LinkCard::Channel() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_channel;
}

}  // namespace orbitrax
