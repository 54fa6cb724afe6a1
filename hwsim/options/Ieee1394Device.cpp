#include "hwsim/options/Ieee1394Device.h"

#include <algorithm>

#include "hwsim/options/ConfigRom.h"

namespace hwsim {

using namespace ieee1394;

namespace {
// CSR offsets (from 0xFFFFF0000000).
constexpr uint64_t kRom = 0x400, kRomEnd = 0x800, kBandwidth = 0x220, kChannelsHi = 0x224,
                   kChannelsLo = 0x228;
constexpr uint64_t kOmpr = 0x900, kOpcr = 0x904, kImpr = 0x980, kIpcr = 0x984;
constexpr uint64_t kFcpCommand = 0xB00, kFcpResponse = 0xD00;
constexpr std::size_t kKeptTs = 1u << 20;

// AV/C (AV/C Digital Interface Command Set): command types and response codes.
constexpr uint8_t kStatus = 0x01, kNotImplemented = 0x08, kStable = 0x0C, kChanged = 0x0D;
constexpr uint8_t kOpUnitInfo = 0x30, kOpTransportState = 0xD0;
constexpr uint8_t kTapeSubunit = 0x20, kTunerSubunit = 0x28;

bool IsFrame(const std::vector<uint8_t>& f, std::initializer_list<uint8_t> want) {
    return f.size() >= want.size() && std::equal(want.begin(), want.end(), f.begin());
}
}  // namespace

Ieee1394Device::Ieee1394Device(Ieee1394Bus& bus, Ieee1394DeviceSpec spec)
    : m_bus(bus),
      m_spec(std::move(spec)),
      m_ompr(0x80FF0000u | static_cast<uint32_t>(m_spec.outputPlugs & 0x1F)),
      m_impr(0x80FF0000u | static_cast<uint32_t>(m_spec.inputPlugs & 0x1F)),
      m_opcr(static_cast<std::size_t>(m_spec.outputPlugs),
             0x803F0000u | (static_cast<uint32_t>(m_spec.speed) << 14)),
      m_ipcr(static_cast<std::size_t>(m_spec.inputPlugs), 0x803F0000u) {
    BuildRom();
}

void Ieee1394Device::BuildRom() {
    if (m_spec.minimalRom) {
        m_rom = MinimalRom(m_spec.vendorId);
        return;
    }
    RomImage rom;
    rom.Immediate(0, RomImage::kModuleVendorId, m_spec.vendorId);
    rom.Reference(0, RomImage::kTextLeaf, rom.AddTextLeaf(m_spec.vendor));
    const int unit = rom.AddDirectory();
    const int model = m_spec.modelText == Ieee1394DeviceSpec::ModelText::RootModelId ? 0 : unit;
    rom.Immediate(unit, RomImage::kUnitSpecId, 0x00A02D);
    rom.Immediate(unit, RomImage::kUnitSwVersion, 0x010001);
    rom.Immediate(model, RomImage::kModelId, 1);
    rom.Reference(model, RomImage::kTextLeaf, rom.AddTextLeaf(m_spec.model));
    rom.Immediate(0, RomImage::kNodeCapabilities, 0x0083C0);
    const uint32_t guidHigh = (m_spec.vendorId << 8) | 0x01;
    rom.Reference(0, RomImage::kUniqueIdLeaf, rom.AddLeaf({guidHigh, m_spec.guidLow}));
    rom.Reference(0, RomImage::kUnitDirectory, unit);
    m_rom = rom.Build(0x31333934, 0x00FF9000, guidHigh, m_spec.guidLow);
}

Ieee1394Node::PhyState Ieee1394Device::Phy() const {
    return {true, m_spec.contender, m_spec.speed};
}

void Ieee1394Device::OnBusReset(int phy, int, int irm, const std::vector<uint32_t>&) {
    m_phy = phy;
    m_irm = irm;
    // A bus reset ends the resource manager's allocations: they are made again by their owners.
    m_bandwidth = kBandwidthAvailable;
    m_channelsHi = m_channelsLo = 0xFFFFFFFFu;
    // Nobody restores a point-to-point connection after the reset here: the counters fall to 0.
    for (uint32_t& v : m_opcr) v = pcr::WithP2p(v, 0);
    for (uint32_t& v : m_ipcr) v = pcr::WithP2p(v, 0);
    m_self = SelfConnect{};
}

uint32_t Ieee1394Device::ReadRegister(uint64_t offset, bool& ok) const {
    ok = true;
    if (offset >= kRom && offset < kRomEnd) {
        const std::size_t i = (offset - kRom) / 4;
        return i < m_rom.size() ? m_rom[i] : 0;
    }
    const bool irm = m_irm == m_phy;
    if (irm && offset == kBandwidth) return m_bandwidth;
    if (irm && offset == kChannelsHi) return m_channelsHi;
    if (irm && offset == kChannelsLo) return m_channelsLo;
    if (offset == kOmpr) return m_ompr;
    if (offset == kImpr) return m_impr;
    if (offset >= kOpcr && offset < kOpcr + 4 * m_opcr.size()) return m_opcr[(offset - kOpcr) / 4];
    if (offset >= kIpcr && offset < kIpcr + 4 * m_ipcr.size()) return m_ipcr[(offset - kIpcr) / 4];
    ok = false;
    return 0;
}

bool Ieee1394Device::WriteRegister(uint64_t offset, uint32_t value) {
    const bool irm = m_irm == m_phy;
    if (irm && offset == kBandwidth)
        m_bandwidth = value;
    else if (irm && offset == kChannelsHi)
        m_channelsHi = value;
    else if (irm && offset == kChannelsLo)
        m_channelsLo = value;
    else if (offset >= kOpcr && offset < kOpcr + 4 * m_opcr.size())
        m_opcr[(offset - kOpcr) / 4] = value;
    else if (offset >= kIpcr && offset < kIpcr + 4 * m_ipcr.size())
        m_ipcr[(offset - kIpcr) / 4] = value;
    else
        return false;
    return true;
}

uint32_t Ieee1394Device::OnRequest(const AsyncPacket& request) {
    const uint64_t offset = request.Offset() - kCsrBase;
    switch (request.Tcode()) {
        case kReadQuadlet: {
            bool ok = false;
            const uint32_t v = ReadRegister(offset, ok);
            m_bus.Post(ok ? ResponseTo(request, kRespComplete, {v}) : ResponseTo(request, kRespAddressError));
            return kAckPending;
        }
        case kLockRequest: {
            const std::vector<uint32_t> d = request.Data();
            bool ok = false;
            const uint32_t old = ReadRegister(offset, ok);
            if (!ok || d.size() != 2 || request.ExtendedTcode() != kExtCompareSwap) {
                m_bus.Post(ResponseTo(request, kRespAddressError));
                return kAckPending;
            }
            if (old == d[0] && !WriteRegister(offset, d[1])) {
                m_bus.Post(ResponseTo(request, kRespAddressError));
                return kAckPending;
            }
            m_bus.Post(ResponseTo(request, kRespComplete, {old}));
            return kAckPending;
        }
        case kWriteQuadlet:
        case kWriteBlock:
            if (offset == kFcpCommand)
                OnFcpCommand(request);
            else if (offset == kFcpResponse)
                OnFcpResponse(request.Source(), BlockBytes(request));
            return kAckComplete;
        default:
            return kAckTypeError;
    }
}

void Ieee1394Device::OnFcpCommand(const AsyncPacket& request) {
    if (m_spec.kind == Ieee1394DeviceSpec::Kind::Other) return;  // not an AV/C device: no answer
    const std::vector<uint8_t> f = BlockBytes(request);
    if (f.size() < 3) return;
    const uint8_t subunit = m_spec.kind == Ieee1394DeviceSpec::Kind::Tape ? kTapeSubunit : kTunerSubunit;
    std::vector<uint8_t> answer = f;
    if (f[0] == kStatus && f[2] == kOpTransportState) {
        static const uint8_t kStates[3][2] = {{0xC4, 0x60}, {0xC3, 0x75}, {0xC2, 0x75}};
        const auto* s = kStates[static_cast<int>(m_transport)];
        answer = {kStable, f[1], f[2], s[0], s[1]};
    } else if (f[0] == kStatus && f[1] == 0xFF && f[2] == kOpUnitInfo) {
        answer = {kStable,
                  0xFF,
                  kOpUnitInfo,
                  0x07,
                  subunit,
                  static_cast<uint8_t>(m_spec.vendorId >> 16),
                  static_cast<uint8_t>(m_spec.vendorId >> 8),
                  static_cast<uint8_t>(m_spec.vendorId)};
    } else {
        answer[0] = kNotImplemented;
    }
    m_bus.Post(BlockWrite(request.Source(), NodeId(m_phy), NextLabel(), kCsrBase + kFcpResponse, answer));
}

void Ieee1394Device::OnFcpResponse(uint16_t from, const std::vector<uint8_t>& frame) {
    m_fcpResponses.push_back(frame);
    if (m_spec.kind != Ieee1394DeviceSpec::Kind::Tuner) return;
    if (IsFrame(frame, {kStable, kTapeSubunit, 0xC3, 0x75}) && !m_self.connected) {
        StartSelfConnect(from);
    } else if (IsFrame(frame, {kChanged, kTapeSubunit, 0xC4, 0x60}) && m_self.connected) {
        m_ipcr[0] = pcr::WithP2p(m_ipcr[0], std::max(0, pcr::P2p(m_ipcr[0]) - 1));
        ReleaseChannel(m_self.channel);
        m_self = SelfConnect{};
    }
}

static Ieee1394Device* IrmDevice(Ieee1394Bus& bus, Ieee1394Device* self, int irm) {
    if (irm < 0) return nullptr;
    if (irm == self->PhyId()) return self;
    return dynamic_cast<Ieee1394Device*>(bus.NodeAt(irm));
}

int Ieee1394Device::AllocateChannel() {
    Ieee1394Device* irm = IrmDevice(m_bus, this, m_irm);
    if (!irm) return 63;  // no resource manager to ask: the broadcast channel
    for (int c = 32; c < 64; ++c) {
        const uint32_t bit = 0x80000000u >> (c - 32);
        if (irm->m_channelsLo & bit) {
            irm->m_channelsLo &= ~bit;
            return c;
        }
    }
    return -1;
}

void Ieee1394Device::ReleaseChannel(int channel) {
    Ieee1394Device* irm = IrmDevice(m_bus, this, m_irm);
    if (!irm || channel < 32 || channel > 63) return;
    irm->m_channelsLo |= 0x80000000u >> (channel - 32);
}

void Ieee1394Device::StartSelfConnect(uint16_t instrument) {
    if (m_self.step == SelfConnect::Step::None) {
        m_self.channel = AllocateChannel();
        m_self.tries = 0;
    }
    if (m_self.channel < 0) return;
    m_self.instrument = instrument;
    m_self.step = SelfConnect::Step::Read;
    m_self.label = NextLabel();
    m_bus.Post(QuadletRead(instrument, NodeId(m_phy), m_self.label, kCsrBase + kOpcr));
}

void Ieee1394Device::SelfConnectStep(const AsyncPacket& response) {
    const std::vector<uint32_t> d = response.Data();
    if (response.Rcode() != kRespComplete || d.empty()) {
        m_self.step = SelfConnect::Step::None;
        return;
    }
    if (m_self.step == SelfConnect::Step::Read) {
        m_self.expected = d[0];
        const uint32_t raised = pcr::WithChannel(pcr::WithP2p(d[0], pcr::P2p(d[0]) + 1), m_self.channel);
        m_self.step = SelfConnect::Step::Lock;
        m_self.label = NextLabel();
        m_bus.Post(CompareSwap(m_self.instrument, NodeId(m_phy), m_self.label, kCsrBase + kOpcr,
                               m_self.expected, raised));
        return;
    }
    if (d[0] != m_self.expected) {
        // Someone changed the plug between the read and the lock: read it again.
        if (++m_self.tries < 10)
            StartSelfConnect(m_self.instrument);
        else
            m_self.step = SelfConnect::Step::None;
        return;
    }
    m_ipcr[0] = pcr::WithChannel(pcr::WithP2p(m_ipcr[0], pcr::P2p(m_ipcr[0]) + 1), m_self.channel);
    m_self.step = SelfConnect::Step::None;
    m_self.connected = true;
}

void Ieee1394Device::OnResponse(const AsyncPacket& response) {
    if (m_self.step != SelfConnect::Step::None && response.Label() == m_self.label &&
        response.Source() == m_self.instrument) {
        SelfConnectStep(response);
        return;
    }
    m_responses.push_back(response);
    if (m_responses.size() > 64) m_responses.pop_front();  // nobody takes them outside tests
}

bool Ieee1394Device::ListensOn(int channel) const {
    for (uint32_t v : m_ipcr)
        if (pcr::Connected(v) && pcr::Channel(v) == channel) return true;
    return false;
}

void Ieee1394Device::OnIso(int, const uint8_t* payload, std::size_t size) {
    std::vector<uint8_t> sp;
    if (!m_listener.Take(payload, size, sp)) return;
    for (std::size_t i = 0; i + kSourcePacket <= sp.size(); i += kSourcePacket)
        m_ts.insert(m_ts.end(), sp.begin() + static_cast<std::ptrdiff_t>(i + 4),
                    sp.begin() + static_cast<std::ptrdiff_t>(i + kSourcePacket));
    // The newest part is kept; it is cut back only now and then, not on every packet.
    if (m_ts.size() > 2 * kKeptTs)
        m_ts.erase(m_ts.begin(), m_ts.end() - static_cast<std::ptrdiff_t>(kKeptTs));
}

bool Ieee1394Device::Talking() const {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    for (uint32_t v : m_opcr)
        if (pcr::Online(v) && pcr::Connected(v)) return true;
    return false;
}

void Ieee1394Device::Talk(const uint8_t* data, std::size_t size, uint32_t cycleTime) {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    if (!Talking()) {
        m_cutter.Clear();
        return;
    }
    std::vector<uint8_t> units;
    m_cutter.Feed(data, size, units);
    std::vector<uint8_t> sp;
    for (std::size_t i = 0; i + kTsPacket <= units.size(); i += kTsPacket) {
        const auto sph = SourcePacketHeader(cycleTime);
        sp.insert(sp.end(), sph.begin(), sph.end());
        sp.insert(sp.end(), units.begin() + static_cast<std::ptrdiff_t>(i),
                  units.begin() + static_cast<std::ptrdiff_t>(i + kTsPacket));
    }
    const std::size_t count = sp.size() / kSourcePacket;
    for (std::size_t at = 0; at < count; at += 3) {
        const std::size_t n = std::min<std::size_t>(3, count - at);
        for (uint32_t v : m_opcr) {
            if (!pcr::Online(v) || !pcr::Connected(v)) continue;
            uint8_t dbc = m_dbc;
            m_bus.SendIso(this, pcr::Channel(v), CipPacket(m_phy, dbc, sp.data() + at * kSourcePacket, n));
            m_dbc = dbc;
        }
    }
}

uint32_t Ieee1394Device::Opcr(int plug) const {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    return m_opcr.at(static_cast<std::size_t>(plug));
}
uint32_t Ieee1394Device::Ipcr(int plug) const {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    return m_ipcr.at(static_cast<std::size_t>(plug));
}
void Ieee1394Device::SetOpcr(int plug, uint32_t value) {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    m_opcr.at(static_cast<std::size_t>(plug)) = value;
}
void Ieee1394Device::SetIpcr(int plug, uint32_t value) {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    m_ipcr.at(static_cast<std::size_t>(plug)) = value;
}
uint32_t Ieee1394Device::Bandwidth() const {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    return m_bandwidth;
}
uint64_t Ieee1394Device::ChannelsAvailable() const {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    return (uint64_t{m_channelsHi} << 32) | m_channelsLo;
}
void Ieee1394Device::TakeChannel(int channel) {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    if (channel < 32)
        m_channelsHi &= ~(1u << (31 - channel));
    else if (channel < 64)
        m_channelsLo &= ~(0x80000000u >> (channel - 32));
}
void Ieee1394Device::SetTransport(Transport t) {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    m_transport = t;
}
std::vector<std::vector<uint8_t>> Ieee1394Device::FcpResponses() const {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    return m_fcpResponses;
}
uint64_t Ieee1394Device::SourcePacketsReceived() const {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    return m_listener.SourcePackets();
}
std::vector<uint8_t> Ieee1394Device::TsReceived() const {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    const std::size_t from = m_ts.size() > kKeptTs ? m_ts.size() - kKeptTs : 0;
    return std::vector<uint8_t>(m_ts.begin() + static_cast<std::ptrdiff_t>(from), m_ts.end());
}

uint32_t Ieee1394Device::SendAvcCommand(int toPhy, const std::vector<uint8_t>& frame) {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    return m_bus.Transmit(
        BlockWrite(NodeId(toPhy), NodeId(m_phy), NextLabel(), kCsrBase + kFcpCommand, frame));
}

uint32_t Ieee1394Device::ReadQuadlet(int toPhy, uint64_t offset) {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    return m_bus.Transmit(QuadletRead(NodeId(toPhy), NodeId(m_phy), NextLabel(), kCsrBase + offset));
}

uint32_t Ieee1394Device::LockQuadlet(int toPhy, uint64_t offset, uint32_t expected, uint32_t value) {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    return m_bus.Transmit(
        CompareSwap(NodeId(toPhy), NodeId(m_phy), NextLabel(), kCsrBase + offset, expected, value));
}

std::optional<AsyncPacket> Ieee1394Device::TakeResponse() {
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    if (m_responses.empty()) return std::nullopt;
    AsyncPacket p = m_responses.front();
    m_responses.pop_front();
    return p;
}

}  // namespace hwsim
