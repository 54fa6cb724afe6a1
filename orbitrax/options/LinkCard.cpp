#include "orbitrax/options/LinkCard.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "orbitrax/options/Ieee1394Protocol.h"
#include "orbitrax/options/LinkAvc.h"
#include "orbitrax/options/LinkChipRegisters.h"

namespace orbitrax {

using namespace ieee1394;
using namespace linkchip;

namespace {

// The chip's set-up at open, in ascending register order: bus options, cycle control and its events,
// the isochronous transmit (188-byte packets, sync byte 0x47) and receive contexts, GPIO events, the
// asynchronous receive context, the link control, its events cleared and enabled.
constexpr std::pair<uint32_t, uint32_t> kChipSetup[] = {
    {4, 0xFFFF0304},   {64, 0x02780A08},  {68, 0xFFFFFFFF},  {72, kCycleEnable}, {128, 0x40002002},
    {132, 188},        {136, 0x47},       {192, 0x40002001}, {200, 0xFFFFFFFF},  {204, kGpioEnable},
    {576, 0x80000100}, {832, 0xC0000F00}, {840, 0xFFFFFFFF}, {880, kLinkEnable},
};

// The readable parts of the own CSR space (offsets from 0xFFFFF0000000, inclusive).
constexpr std::pair<uint32_t, uint32_t> kReadable[] = {{0x000, 0x183}, {0x200, 0x233}, {0x400, 0x48B},
                                                       {0x800, 0x907}, {0x980, 0x987}, {0x1000, 0x1FFC}};

bool Readable(uint32_t first, uint32_t last) {
    for (const auto& [lo, hi] : kReadable)
        if (first >= lo && last <= hi) return true;
    return false;
}

std::vector<uint32_t> FrameQuadlets(const std::vector<uint8_t>& frame) {
    std::vector<uint32_t> q;
    for (std::size_t i = 0; i < frame.size(); i += 4) {
        uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | (i + k < frame.size() ? frame[i + k] : 0);
        q.push_back(v);
    }
    return q;
}

}  // namespace

std::vector<uint8_t> LinkCard::Packet::Bytes() const {
    std::vector<uint8_t> b;
    const std::size_t from = Tcode() == kTcWriteQuadlet ? 3 : 4;
    for (std::size_t i = from; i < q.size(); ++i)
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(q[i] >> s));
    if (Tcode() != kTcWriteQuadlet && Length() < b.size()) b.resize(Length());
    return b;
}

LinkCard::LinkCard(std::shared_ptr<CKivaDriver> driver, OptionBoard fitted, uint32_t vendorId,
                   LinkTimings timings)
    : m_card(std::move(driver), fitted), m_vendorId(vendorId & 0xFFFFFF), m_t(std::move(timings)) {
    ResetState();
}

LinkCard::~LinkCard() {
    Close();
}

// ---- Chip access ----

void LinkCard::WaitCycle() const {
    if (m_t.waitCycle)
        m_t.waitCycle();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(125));
}

void LinkCard::WaitNotBusy() const {
    for (int i = 0; i < m_t.busyPolls && (ReadCard(kBusyReg) & kBusyBit); ++i) {
    }
}

void LinkCard::WriteChip(uint32_t offset, uint32_t value) const {
    WaitNotBusy();
    m_card.Write32(1, offset, value);
    WaitNotBusy();
}

void LinkCard::InitialiseChip() {
    for (const auto& [reg, value] : kChipSetup) WriteChip(reg, value);
    DrainReceived();
}

void LinkCard::DrainReceived() {
    for (int guard = 0; guard < 1024 && ReadChip(kRxSizeReg) != 0; ++guard) {
        const uint32_t n = ReadChip(kRxSizeReg);
        for (uint32_t i = 0; i < n; ++i) ReadChip(kRxDataReg);
    }
}

void LinkCard::PhyWrite(int reg, uint32_t data) {
    WriteChip(kPhyReg, kPhyWriteBit | (static_cast<uint32_t>(reg) << 8) | (data & 0xFF));
}

uint32_t LinkCard::PhyRead(int reg) {
    WriteChip(kPhyReg, kPhyReadBit | (static_cast<uint32_t>(reg) << 8));
    for (int i = 0; i < m_t.transmitWaitCycles; ++i) {
        const uint32_t v = ReadChip(kPhyReg);
        if (v & kDone) return (v >> 16) & 0xFF;
        WaitCycle();
    }
    return 0;
}

// PHY register 1: gap count 63; register 4: the link active, not a contender for the resource manager.
void LinkCard::InitialisePhy() {
    PhyWrite(1, kGapCount);
    PhyWrite(4, (PhyRead(4) | kLinkActive) & ~kContender);
}

// The reset is waited for here, so that an operation that follows finds the bus ready; a reset that
// does not end in time is handled by the interrupt when it does.
void LinkCard::InitiateBusReset() {
    PhyWrite(1, kInitiateReset | kGapCount);
    for (int idle = 0; idle < m_t.receiveWaitCycles;) {
        std::optional<Packet> p = ReadPacket();
        if (!p) {
            ++idle;
            WaitCycle();
            continue;
        }
        HandlePacket(*p);
        if (p->Tcode() == kTcSelfIds) return;
    }
}

uint32_t LinkCard::DataPathControl() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    const bool fromAsi = (m_pathType & 4) && !(m_pathType & 2);
    uint32_t v = (m_pathType & 1) ? 0x88 : fromAsi ? 0x10 : 0;
    if (m_mode == kProbeMode || !(m_pathValue & 1))
        v += 0x60;
    else if (fromAsi)
        v += 0x40;
    if (m_flag192) v += 4;
    if (m_second) v += 2;
    return v;
}

void LinkCard::WriteDataPath() {
    const uint32_t v = DataPathControl();
    WriteCard(kDataPathReg, v);
    WriteCard(kDataPathReg, v | 1);
}

// ---- Open and close ----

LinkCard::Scope::Scope(LinkCard& card) : m_c(card), m_g(card.m_lock) {
    if (m_c.m_opDepth++ == 0 && m_c.m_card.IsOpen()) m_c.WriteCard(kMaskReg, 0);
}

LinkCard::Scope::~Scope() {
    if (--m_c.m_opDepth == 0 && m_c.m_card.IsOpen()) m_c.WriteCard(kMaskReg, 1);
}

int LinkCard::Open() {
    Close();
    std::lock_guard<std::recursive_mutex> g(m_lock);
    const int rc = m_card.Open(OptionBoard::Ieee1394);
    if (rc != 0) return rc;
    WriteCard(kMaskReg, 0);
    WriteCard(kDataPathReg, 0);
    WriteCard(kDataPathReg, 1);
    InitialiseChip();
    if (m_card.EnableInterrupt(InterruptAck{0, kPendingReg}, [this] { OnInterrupt(); }) != 0) {
        m_card.Close();
        return OptionCardAccess::kNoInterrupt;
    }
    m_events.clear();
    for (const char* name : kLinkEventNames) {
        auto e = platform::Event::Create(name, platform::Event::Reset::Auto, false);
        if (!e) {
            m_card.Close();
            m_events.clear();
            return -6;
        }
        m_events.push_back(std::move(e));
    }
    WriteCard(kMaskReg, 1);
    ResetState();
    m_rom = BuildOwnConfigRom(m_vendorId, m_mode);
    InitialisePhy();
    WriteDataPath();
    InitiateBusReset();
    return 0;
}

void LinkCard::Close() {
    {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        if (!m_card.IsOpen()) return;
        StopStreams();
        WriteCard(kMaskReg, 0);
        m_ready = false;
    }
    // Not under the lock: closing ends the interrupt thread, whose handler takes it.
    m_card.Close();
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_events.clear();
}

bool LinkCard::IsOpen() const {
    return m_card.IsOpen();
}

void LinkCard::ResetState() {
    m_mode = kProbeMode;
    m_subMode = kSubModePlain;
    m_connection = Connection::None;
    m_kind = Kind::None;
    m_node = m_dest = m_channel = m_nodePhy = -1;
    m_raised = Raised{};
    m_ompr = 0xBFFFFF01;
    m_opcr = 0x8020BC92;
    m_impr = 0x80FFFF01;
    m_ipcr = 0x80200000;
    m_bandwidth = kBandwidthAll;
    m_channelsHi = 0;
    m_channelsLo = 0x40000000;
    m_broadcastChannel = 63;
    m_power = avc::kPowerOn;
    m_ready = false;
    m_rom = BuildOwnConfigRom(m_vendorId, m_mode);
    ResetCatalog();
}

void LinkCard::ResetCatalog() {
    m_catalog.clear();
}

// ---- Packets ----

int LinkCard::SendPacket(std::vector<uint32_t> q) {
    for (uint32_t v : q) WriteChip(kTxFifoReg, v);
    WriteChip(kTxGoReg, 1);
    for (int i = 0; i < m_t.transmitWaitCycles; ++i) {
        const uint32_t status = ReadChip(kTxStatusReg);
        if (status & kDone) return static_cast<int>(status & 0x1F);
        WaitCycle();
    }
    return -1;
}

std::optional<LinkCard::Packet> LinkCard::ReadPacket() {
    const uint32_t n = ReadChip(kRxSizeReg);
    if (n == 0) return std::nullopt;
    Packet p;
    for (uint32_t i = 0; i < n; ++i) p.q.push_back(ReadChip(kRxDataReg));
    return p;
}

int LinkCard::Transact(uint16_t destination, std::vector<uint32_t> request, Packet& response) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const uint32_t label = m_label++ & 0x3F;
        request[0] = (request[0] & ~(0x3Fu << 10)) | (label << 10);
        const int ack = SendPacket(request);
        if (ack == static_cast<int>(kAckComplete)) {
            response = Packet{};
            return 0;
        }
        if (ack == static_cast<int>(kAckBusy)) continue;
        if (ack != static_cast<int>(kAckPending)) return -1;
        int others = 0;
        for (int idle = 0; idle < m_t.receiveWaitCycles && others < kPacketsBeforeRetry;) {
            std::optional<Packet> p = ReadPacket();
            if (!p) {
                ++idle;
                WaitCycle();
                continue;
            }
            if (!p->IsRequest() && p->Tcode() != kTcSelfIds && p->Label() == label &&
                p->Source() == destination) {
                response = *p;
                return 0;
            }
            const bool reset = p->Tcode() == kTcSelfIds;
            HandlePacket(*p);
            if (reset) return -1;  // the bus reset ended every transaction
            ++others;
        }
        if (others < kPacketsBeforeRetry) return -1;  // nothing came in time
    }
    return -1;
}

void LinkCard::HandlePacket(const Packet& p) {
    if (p.Tcode() == kTcSelfIds)
        HandleBusReset(p);
    else if (p.IsRequest())
        HandleRequest(p);
    // A response nobody waits for any more is dropped.
}

// ---- Requests from other nodes ----

uint32_t LinkCard::OwnRegister(uint32_t offset) const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (offset == 0x008) return uint32_t{m_nodeId} << 16;  // NODE_IDS
    if (offset == 0x200) return ReadChip(kCycleTimerReg);
    if (offset == 0x204) return m_busTime;
    if (offset == 0x220) return m_bandwidth;
    if (offset == 0x224) return m_channelsHi;
    if (offset == 0x228) return m_channelsLo;
    if (offset == 0x234) return m_broadcastChannel;
    if (offset >= 0x400 && offset < 0x400 + 4 * m_rom.size()) return m_rom[(offset - 0x400) / 4];
    if (offset == 0x900) return m_ompr;
    if (offset == 0x904) return m_opcr;
    if (offset == 0x980) return m_impr;
    if (offset == 0x984) return m_ipcr;
    if (offset >= kTopologyMap && offset < kTopologyMap + 4 * m_topologyMap.size())
        return m_topologyMap[(offset - kTopologyMap) / 4];
    return 0;
}

void LinkCard::HandleRequest(const Packet& p) {
    const uint16_t from = p.Source();
    const uint32_t offset = p.OffsetLow() - kCsrLow;
    const bool csr = p.OffsetHigh() == kOffsetHigh && p.OffsetLow() >= kCsrLow;
    auto respond = [&](uint32_t tcode, uint32_t rcode, const std::vector<uint32_t>& data) {
        std::vector<uint32_t> q = {(uint32_t{from} << 16) | (p.Label() << 10) | (1u << 8) | (tcode << 4),
                                   (uint32_t{m_nodeId} << 16) | (rcode << 12), 0};
        if (tcode == kTcReadQuadletResponse) q.push_back(data.empty() ? 0 : data[0]);
        if (tcode == kTcReadBlockResponse || tcode == kTcLockResponse) {
            q.push_back((static_cast<uint32_t>(data.size() * 4) << 16) |
                        (tcode == kTcLockResponse ? kExtCompareSwap : 0));
            q.insert(q.end(), data.begin(), data.end());
        }
        SendPacket(q);
    };
    switch (p.Tcode()) {
        case kTcReadQuadlet:
            if (csr && Readable(offset, offset + 3))
                respond(kTcReadQuadletResponse, kRcComplete, {OwnRegister(offset)});
            else
                respond(kTcReadQuadletResponse, kRcAddressError, {});
            return;
        case kTcReadBlock: {
            const uint32_t length = p.Length();
            if (!csr || length == 0 || !Readable(offset, offset + length - 1)) {
                respond(kTcReadBlockResponse, kRcAddressError, {});
                return;
            }
            std::vector<uint32_t> data;
            for (uint32_t at = offset; at < offset + length; at += 4) data.push_back(OwnRegister(at));
            respond(kTcReadBlockResponse, kRcComplete, data);
            return;
        }
        case kTcLockRequest: {
            uint32_t* regs[] = {offset == 0x220   ? &m_bandwidth
                                : offset == 0x224 ? &m_channelsHi
                                : offset == 0x228 ? &m_channelsLo
                                : offset == 0x904 ? &m_opcr
                                : offset == 0x984 ? &m_ipcr
                                                  : nullptr,
                                offset == 0x224 ? &m_channelsLo : nullptr};
            const bool wide = p.Length() == 16;
            if (!csr || p.Quadlet(3) != ((wide ? 16u : 8u) << 16 | kExtCompareSwap) || !regs[0] ||
                (wide && !regs[1])) {
                respond(kTcLockResponse, kRcAddressError, {});
                return;
            }
            const std::size_t n = wide ? 2 : 1;
            std::vector<uint32_t> old;
            bool match = true;
            for (std::size_t i = 0; i < n; ++i) {
                old.push_back(*regs[i]);
                match = match && *regs[i] == p.Quadlet(4 + i);
            }
            if (match)
                for (std::size_t i = 0; i < n; ++i) *regs[i] = p.Quadlet(4 + n + i);
            respond(kTcLockResponse, kRcComplete, old);
            return;
        }
        case kTcWriteQuadlet:
        case kTcWriteBlock: {
            respond(kTcWriteResponse, kRcComplete, {});
            if (!csr) return;
            if (p.OffsetLow() == kFcpCommand) {
                AnswerAvc(from, p.Bytes());
            } else if (p.OffsetLow() == kFcpResponse) {
                // Kept for an operation that waits for a node's answer; nothing else is done with it.
                m_fcpInbox.emplace_back(from, p.Bytes());
                if (m_fcpInbox.size() > kInboxLimit) m_fcpInbox.erase(m_fcpInbox.begin());
            } else if (p.OffsetLow() == kCycleTime && p.Tcode() == kTcWriteQuadlet) {
                WriteChip(kCycleTimerReg, p.Quadlet(3));
            } else if (p.OffsetLow() == kBusTime && p.Tcode() == kTcWriteQuadlet) {
                m_busTime = p.Quadlet(3);
            }
            return;
        }
        default:
            return;
    }
}

void LinkCard::AnswerAvc(uint16_t from, const std::vector<uint8_t>& frame) {
    AvcUnitState state;
    state.probeMode = m_mode == kProbeMode;
    state.connection = static_cast<int>(m_connection);
    state.power = m_power;
    state.vendorId = m_vendorId;
    state.cycleSeconds = static_cast<int>(ReadChip(kCycleTimerReg) >> 25);
    const AvcAnswer a = AnswerAvcCommand(frame, state);
    if (a.power) {
        m_power = *a.power;
        if (m_power != avc::kPowerOn) {
            StopStreams();
            m_connection = Connection::None;
        }
    }
    for (const auto& f : a.frames) WriteFrame(from & 0x3F, kFcpResponse, f);
}

// ---- Bus reset and the interrupt ----

void LinkCard::HandleBusReset(const Packet& selfIds) {
    StopStreams();
    m_connection = Connection::None;
    m_kind = Kind::None;
    m_node = m_dest = m_channel = m_nodePhy = -1;
    m_raised = Raised{};
    m_bandwidth = kBandwidthAll;
    m_channelsHi = 0;
    m_channelsLo = 0x40000000;
    m_broadcastChannel = 63;
    // The self-ID packets: each quadlet is followed by its inverse; the speed code is per node.
    std::vector<uint32_t> ids;
    for (std::size_t i = 1; i + 1 < selfIds.q.size(); i += 2)
        if (selfIds.q[i] == ~selfIds.q[i + 1] && (selfIds.q[i] >> 30) == 2) ids.push_back(selfIds.q[i]);
    m_speeds.assign(ids.size(), 0);
    for (uint32_t q : ids) {
        const std::size_t phy = (q >> 24) & 0x3F;
        if (phy < m_speeds.size()) m_speeds[phy] = static_cast<int>((q >> 14) & 3);
    }
    const uint32_t node = ReadChip(kNodeIdReg);
    m_ready = node >> 31;
    m_nodeCount = static_cast<int>((node >> 24) & 0x3F);
    m_root = (node >> 23) & 1;
    m_irm = static_cast<int>((node >> 16) & 0x3F);
    if (m_irm == 63) m_irm = -1;
    m_ownPhy = static_cast<int>(node & 0x3F);
    m_nodeId = static_cast<uint16_t>(node & 0xFFFF);
    ++m_generation;
    // Topology map (IEEE 1394 clause 8.3.2.4.1): length and CRC, generation, node and self-ID counts.
    m_topologyMap = {0, m_generation,
                     (static_cast<uint32_t>(m_nodeCount) << 16) | static_cast<uint32_t>(ids.size())};
    m_topologyMap.insert(m_topologyMap.end(), ids.begin(), ids.end());
    m_topologyMap[0] = (static_cast<uint32_t>(m_topologyMap.size() - 1) << 16) |
                       Ieee1212Crc16(m_topologyMap.data() + 1, m_topologyMap.size() - 1);
    // Speed map: the lower speed code of each pair of nodes, one byte each.
    std::vector<uint8_t> speeds;
    for (std::size_t a = 0; a < m_speeds.size(); ++a)
        for (std::size_t b = 0; b < m_speeds.size(); ++b)
            speeds.push_back(static_cast<uint8_t>(std::min(m_speeds[a], m_speeds[b])));
    m_speedMap = {0, m_generation};
    const std::vector<uint32_t> packed = FrameQuadlets(speeds);
    m_speedMap.insert(m_speedMap.end(), packed.begin(), packed.end());
    m_speedMap[0] = (static_cast<uint32_t>(m_speedMap.size() - 1) << 16) |
                    Ieee1212Crc16(m_speedMap.data() + 1, m_speedMap.size() - 1);
    ResetCatalog();
    if (!m_events.empty()) m_events[0]->Set();
}

void LinkCard::OnInterrupt() {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (!m_card.IsOpen()) return;
    if (!(ReadCard(kPendingReg) & 1)) {
        WriteCard(kMaskReg, 1);
        return;
    }
    WriteCard(kMaskReg, 0);
    const uint32_t summary = ReadChip(kSummaryReg), context = ReadChip(kContextReg);
    WriteCard(kAckReg, 1);
    if (summary & 1) {
        const uint32_t ev = ReadChip(kLinkEventsReg);
        WriteChip(kLinkEventsReg, ev);
        if (ev & (kEvSelfIds | kEvRequest)) {
            // Bus reset first (the self-IDs lead the FIFO after one), then the requests behind them.
            for (int guard = 0; guard < 256; ++guard) {
                std::optional<Packet> p = ReadPacket();
                if (!p) break;
                HandlePacket(*p);
            }
        }
    }
    if (summary & 2) {
        const uint32_t ev = ReadChip(kCycleEventsReg);
        WriteChip(kCycleEventsReg, ev);
        if (ev & kEvCycleSecond) CycleSecondTick();
    }
    if (summary & 4) {
        const uint32_t ev = ReadChip(kGpioEventsReg);
        WriteChip(kGpioEventsReg, ev);
        if (ev & kEvLamp) {
            m_lamp ^= 2;
            WriteCard(kLampReg, m_lamp);
        }
    }
    if (context) WriteChip(kContextReg, context);
    WriteCard(kAckReg, 2);
    WriteChip(kLinkEnableReg, kLinkEnable);
    WriteChip(kCycleEnableReg, kCycleEnable);
    WriteChip(kGpioEnableReg, kGpioEnable);
    WriteCard(kMaskReg, 1);
}

}  // namespace orbitrax
