#include "hwsim/options/Ieee1394Board.h"

#include <algorithm>
#include <chrono>

namespace hwsim {

using namespace ieee1394;

namespace {
constexpr uint32_t kGo = 1, kFlag192 = 4, kRecord1394 = 0x88, kNotFromPlay = 0x60;
constexpr uint32_t kRun = 1u << 31;
constexpr uint32_t kPhyWrite = 1u << 30, kPhyRead = 1u << 31, kInitiateReset = 0x40;
constexpr uint32_t kDone = 1u << 31;
constexpr std::size_t kRxPackets = 256;
constexpr uint64_t kSecondNs = 1'000'000'000, kCycleNs = 125'000;

uint64_t SteadyNs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}
}  // namespace

std::vector<Ieee1394DeviceSpec> Ieee1394Board::DefaultDevices() {
    using Spec = Ieee1394DeviceSpec;
    Spec deck{.vendor = "Kurobe",
              .model = "DHR-1000 D-VHS",
              .vendorId = 0x00C0A1,
              .guidLow = 0x00010001,
              .kind = Spec::Kind::Tape,
              .speed = 1};
    Spec hub{.vendor = "", .model = "", .vendorId = 0x00B0C2, .minimalRom = true};
    Spec tuner{.vendor = "Tessera Digital",
               .model = "TS-400 Tuner",
               .vendorId = 0x00D0E3,
               .guidLow = 0x00020002,
               .kind = Spec::Kind::Tuner,
               .modelText = Spec::ModelText::UnitDirectory,
               .contender = true};
    return {deck, hub, tuner};
}

Ieee1394Board::Ieee1394Board(uint32_t hardwareVersion, uint32_t codeVersion)
    : OptionBoard(kType, hardwareVersion, codeVersion),
      m_version((codeVersion << 16) | (hardwareVersion & 0xFFFF)) {
    m_phyRegs[1] = Ieee1394Bus::kGapCount;
    m_phyRegs[4] = 0xC0;  // link active, contender: as the card comes up
    m_chip[kChipId / 4] = kChipIdValue;
    m_bus.Attach(this);
    for (const Ieee1394DeviceSpec& spec : DefaultDevices()) {
        m_devices.push_back(std::make_unique<Ieee1394Device>(m_bus, spec));
        m_bus.Attach(m_devices.back().get());
    }
    m_bus.Reset();
}

Ieee1394Board::~Ieee1394Board() {
    StopRealTime();
}

// ---- Time ----

uint64_t Ieee1394Board::NowNs() const {
    return m_realTime ? SteadyNs() - m_realBase : m_virtualNs;
}

uint32_t Ieee1394Board::CycleTimeAt(uint64_t ns) const {
    const uint64_t t = static_cast<uint64_t>(static_cast<int64_t>(ns) + m_cycleAdjustNs);
    const uint64_t seconds = (t / kSecondNs) % 128;
    const uint64_t inSecond = t % kSecondNs;
    const uint64_t cycle = inSecond / kCycleNs;
    const uint64_t offset = (inSecond % kCycleNs) * 3072 / kCycleNs;
    return static_cast<uint32_t>((seconds << 25) | (cycle << 12) | offset);
}

uint32_t Ieee1394Board::CycleTime() const {
    std::lock_guard<std::mutex> g(m_regs);
    return CycleTimeAt(NowNs());
}

void Ieee1394Board::CheckSecond(uint64_t before, uint64_t after) {
    if (before / kSecondNs == after / kSecondNs) return;
    m_cycleEvents |= kEvCycleSecond;
    m_gpioEvents |= kEvLamp;
    UpdateInterrupt();
}

void Ieee1394Board::Advance(uint64_t ns) {
    std::lock_guard<std::mutex> g(m_regs);
    if (m_realTime) return;
    const uint64_t before = m_virtualNs;
    m_virtualNs += ns;
    CheckSecond(before, m_virtualNs);
}

void Ieee1394Board::StartRealTime() {
    std::lock_guard<std::mutex> g(m_regs);
    if (m_realTime) return;
    m_realBase = SteadyNs() - m_virtualNs;
    m_realTime = true;
    m_stop = false;
    m_clock = std::thread([this] { RealTimeLoop(); });
}

void Ieee1394Board::StopRealTime() {
    {
        std::lock_guard<std::mutex> g(m_regs);
        if (!m_realTime) return;
        m_stop = true;
    }
    m_clock.join();
    std::lock_guard<std::mutex> g(m_regs);
    m_virtualNs = SteadyNs() - m_realBase;
    m_realTime = false;
}

void Ieee1394Board::RealTimeLoop() {
    uint64_t last = 0;
    {
        std::lock_guard<std::mutex> g(m_regs);
        last = NowNs();
    }
    while (!m_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard<std::mutex> g(m_regs);
        const uint64_t now = NowNs();
        CheckSecond(last, now);
        last = now;
    }
}

void Ieee1394Board::RaiseCycleSecond() {
    std::lock_guard<std::mutex> g(m_regs);
    m_cycleEvents |= kEvCycleSecond;
    m_gpioEvents |= kEvLamp;
    UpdateInterrupt();
}

// ---- Interrupts ----

uint32_t Ieee1394Board::Summary() const {
    return ((m_linkEvents & m_chip[kLinkEnable / 4]) ? 1u : 0u) |
           ((m_cycleEvents & m_chip[kCycleEnable / 4]) ? 2u : 0u) |
           ((m_gpioEvents & m_chip[kGpioEnable / 4]) ? 4u : 0u);
}

void Ieee1394Board::UpdateInterrupt() {
    if (m_mask == 1 && (Summary() != 0 || m_contextEvents != 0)) RaiseInterrupt();
}

// ---- Registers ----

uint32_t Ieee1394Board::Read32(int space, uint32_t offset) {
    if (space == 0 && offset == kControlOffset) return OptionBoard::Read32(space, offset);
    std::lock_guard<std::mutex> g(m_regs);
    if (space == 0) {
        switch (offset) {
            case kDataPath:
                return m_dataPath;
            case kMask:
                return m_mask;
            case kPending:
                return (Summary() != 0 || m_contextEvents != 0) ? 1u : 0u;
            case kVersion:
                return m_version;
            case kBusy:
                if (m_busyReads > 0) {
                    --m_busyReads;
                    return 8;
                }
                return 0;
            default:
                return 0;
        }
    }
    if (space != 1 || offset >= 4096) return 0xFFFFFFFFu;
    switch (offset) {
        case kNodeIdRegister:
            return m_nodeId;
        case kCycleTimer:
            return CycleTimeAt(NowNs());
        case kSummary:
            return Summary();
        case kContextEvents:
            return m_contextEvents;
        case kCycleEvents:
            return m_cycleEvents;
        case kGpioEvents:
            return m_gpioEvents;
        case kLinkEvents:
            return m_linkEvents;
        case kPhyAccess:
            return m_phyRead;
        case kTxStatus:
            return m_txStatus;
        case kRxSize:
            return m_rx.empty() ? 0 : static_cast<uint32_t>(m_rx.front().size() - m_rxRead);
        case kRxData: {
            if (m_rx.empty()) return 0;
            const uint32_t v = m_rx.front()[m_rxRead++];
            if (m_rxRead >= m_rx.front().size()) {
                m_rx.pop_front();
                m_rxRead = 0;
            }
            return v;
        }
        default:
            return m_chip[offset / 4];
    }
}

void Ieee1394Board::Write32(int space, uint32_t offset, uint32_t value) {
    if (space == 0 && offset == kControlOffset) return OptionBoard::Write32(space, offset, value);
    bool go = false, reset = false;
    {
        std::lock_guard<std::mutex> g(m_regs);
        if (space == 0) {
            switch (offset) {
                case kDataPath:
                    m_dataPath = value;
                    m_dataPathWrites.push_back(value);
                    break;
                case kLamp:
                    ++m_lampWrites;
                    break;
                case kMask:
                    m_mask = value;
                    UpdateInterrupt();
                    break;
                case kAck:
                    if (value == 2) UpdateInterrupt();
                    break;
                default:
                    break;
            }
            return;
        }
        if (space != 1 || offset >= 4096) return;
        m_busyReads = 2;
        switch (offset) {
            case kCycleTimer: {
                // CYCLE_TIME written by a node: the timer runs on from that value.
                const uint64_t want =
                    (uint64_t{value >> 25} * kSecondNs) + (uint64_t{(value >> 12) & 0x1FFF} * kCycleNs);
                m_cycleAdjustNs =
                    static_cast<int64_t>(want) - static_cast<int64_t>(NowNs() % (128 * kSecondNs));
                break;
            }
            case kContextEvents:
                m_contextEvents &= ~value;
                break;
            case kCycleEvents:
                m_cycleEvents &= ~value;
                break;
            case kGpioEvents:
                m_gpioEvents &= ~value;
                break;
            case kLinkEvents:
                m_linkEvents &= ~value;
                break;
            case kPhyAccess:
                PhyWrite(value, reset);
                break;
            case kTxFifo:
                m_tx.push_back(value);
                break;
            case kTxGo:
                go = value & 1;
                break;
            case kRxControl:
                if ((value & kRun) &&
                    (!(m_chip[kRxControl / 4] & kRun) || (value & 0x3F) != (m_chip[kRxControl / 4] & 0x3F)))
                    m_listener = CipListener{};
                m_chip[offset / 4] = value;
                break;
            case kTxControl:
                if ((value & kRun) && !(m_chip[kTxControl / 4] & kRun)) m_cutter.Clear();
                m_chip[offset / 4] = value;
                break;
            default:
                m_chip[offset / 4] = value;
                break;
        }
        if (offset == kLinkEnable || offset == kCycleEnable || offset == kGpioEnable) UpdateInterrupt();
    }
    // The bus is reached without the register lock: its deliveries come back here.
    if (go) Go();
    if (reset) m_bus.Reset();
}

void Ieee1394Board::PhyWrite(uint32_t value, bool& reset) {
    const int reg = static_cast<int>((value >> 8) & 0xF);
    if (value & kPhyRead) {
        const uint32_t data = reg == 0 ? (m_nodeId & 0x3F) << 2 : m_phyRegs[reg];
        m_phyRead = kDone | (data << 16) | (static_cast<uint32_t>(reg) << 8);
        return;
    }
    if (!(value & kPhyWrite) || reg == 0) return;
    uint8_t data = static_cast<uint8_t>(value);
    if (reg == 1 && (data & kInitiateReset)) {
        reset = true;
        data &= ~kInitiateReset;
    }
    m_phyRegs[reg] = data;
}

void Ieee1394Board::Go() {
    AsyncPacket p;
    uint16_t own = 0;
    bool valid = false;
    {
        std::lock_guard<std::mutex> g(m_regs);
        p.q.swap(m_tx);
        m_txStatus = 0;
        valid = m_nodeId >> 31;
        own = static_cast<uint16_t>(m_nodeId & 0xFFFF);
    }
    uint32_t ack = kAckMissing;
    if (valid && p.q.size() >= 3) {
        p.q[1] = (uint32_t{own} << 16) | (p.q[1] & 0xFFFF);
        ack = m_bus.Transmit(p);
    }
    std::lock_guard<std::mutex> g(m_regs);
    m_txStatus = kDone | ack;
}

// ---- The node on the bus ----

Ieee1394Node::PhyState Ieee1394Board::Phy() const {
    std::lock_guard<std::mutex> g(m_regs);
    return {(m_phyRegs[4] & 0x80) != 0, (m_phyRegs[4] & 0x40) != 0, 2};
}

void Ieee1394Board::PushReceived(std::vector<uint32_t> packet, uint32_t event) {
    m_rx.push_back(std::move(packet));
    m_linkEvents |= event;
    UpdateInterrupt();
}

uint32_t Ieee1394Board::OnRequest(const AsyncPacket& request) {
    std::lock_guard<std::mutex> g(m_regs);
    if (!(m_nodeId >> 31)) return kAckMissing;
    if (m_rx.size() >= kRxPackets) return kAckBusy;
    PushReceived(request.q, kEvRequest);
    return kAckPending;
}

void Ieee1394Board::OnResponse(const AsyncPacket& response) {
    std::lock_guard<std::mutex> g(m_regs);
    if (m_rx.size() < kRxPackets) PushReceived(response.q, kEvResponse);
}

void Ieee1394Board::OnBusResetBegun() {
    std::lock_guard<std::mutex> g(m_regs);
    m_nodeId &= ~(1u << 31);
}

void Ieee1394Board::OnBusReset(int phy, int nodes, int irm, const std::vector<uint32_t>& selfIds) {
    std::lock_guard<std::mutex> g(m_regs);
    m_rx.clear();
    m_rxRead = 0;
    std::vector<uint32_t> bundle = {(static_cast<uint32_t>(selfIds.size() * 2) << 16) | (kSelfIds << 4)};
    for (uint32_t q : selfIds) {
        bundle.push_back(q);
        bundle.push_back(~q);
    }
    const uint32_t irmId = irm < 0 ? 63u : static_cast<uint32_t>(irm);
    m_nodeId = (1u << 31) | (static_cast<uint32_t>(nodes & 0x3F) << 24) |
               ((phy == nodes - 1 ? 1u : 0u) << 23) | (irmId << 16) | (uint32_t{kLocalBus} << 6) |
               static_cast<uint32_t>(phy & 0x3F);
    ++m_resets;
    PushReceived(std::move(bundle), kEvSelfIds);
}

bool Ieee1394Board::ListensOn(int channel) const {
    std::lock_guard<std::mutex> g(m_regs);
    const uint32_t rx = m_chip[kRxControl / 4];
    return (rx & kRun) && static_cast<int>(rx & 0x3F) == channel;
}

void Ieee1394Board::OnIso(int, const uint8_t* payload, std::size_t size) {
    std::lock_guard<std::mutex> g(m_regs);
    std::vector<uint8_t> sp;
    if (!m_listener.Take(payload, size, sp)) return;
    const bool keepHeader = m_dataPath & kFlag192;
    for (std::size_t i = 0; i + kSourcePacket <= sp.size(); i += kSourcePacket) {
        const std::size_t from = keepHeader ? i : i + 4;
        if (m_received.size() + kSourcePacket > kReceiveLimit) {
            ++m_overflows;
            m_contextEvents |= 1;
            UpdateInterrupt();
            continue;
        }
        m_received.insert(m_received.end(), sp.begin() + static_cast<std::ptrdiff_t>(from),
                          sp.begin() + static_cast<std::ptrdiff_t>(i + kSourcePacket));
    }
}

// ---- The taps ----

bool Ieee1394Board::TransmitPlayed(const uint8_t* data, std::size_t size,
                                   std::vector<std::vector<uint8_t>>& heard) {
    std::vector<std::vector<uint8_t>> packets;
    {
        std::lock_guard<std::mutex> g(m_regs);
        const uint32_t tx = m_chip[kTxControl / 4];
        if (!(tx & kRun) || (m_dataPath & kNotFromPlay) || !(m_dataPath & kGo)) return false;
        const uint32_t packetSize = m_chip[kTxPacketSize / 4];
        const bool sourcePackets = m_dataPath & kFlag192;
        const std::size_t unit =
            sourcePackets ? kSourcePacket : (packetSize == 204 || packetSize == 208 ? packetSize : kTsPacket);
        m_cutter.SetUnit(unit);
        std::vector<uint8_t> units;
        m_cutter.Feed(data, size, units);
        std::vector<uint8_t> sp;
        const uint32_t now = CycleTimeAt(NowNs());
        for (std::size_t i = 0; i + unit <= units.size(); i += unit) {
            if (sourcePackets) {
                sp.insert(sp.end(), units.begin() + static_cast<std::ptrdiff_t>(i),
                          units.begin() + static_cast<std::ptrdiff_t>(i + unit));
                continue;
            }
            const auto sph = SourcePacketHeader(now);
            sp.insert(sp.end(), sph.begin(), sph.end());
            // The parity bytes of 204- and 208-byte packets stay behind: the bus carries the TS packet.
            sp.insert(sp.end(), units.begin() + static_cast<std::ptrdiff_t>(i),
                      units.begin() + static_cast<std::ptrdiff_t>(i + kTsPacket));
        }
        const std::size_t count = sp.size() / kSourcePacket;
        const int source = static_cast<int>(m_nodeId & 0x3F);
        for (std::size_t at = 0; at < count; at += 3) {
            const std::size_t n = std::min<std::size_t>(3, count - at);
            packets.push_back(CipPacket(source, m_dbc, sp.data() + at * kSourcePacket, n));
        }
        m_sent += count;
    }
    const int channel = static_cast<int>(ChipRegister(kTxControl) & 0x3F);
    for (const auto& p : packets)
        if (m_bus.SendIso(this, channel, p) > 0) heard.push_back(p);
    return true;
}

bool Ieee1394Board::RecordsFrom1394() const {
    std::lock_guard<std::mutex> g(m_regs);
    return (m_dataPath & kRecord1394) == kRecord1394 && (m_dataPath & kGo);
}

void Ieee1394Board::FeedTalkers(const uint8_t* data, std::size_t size) {
    const uint32_t now = CycleTime();
    std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
    for (auto& d : m_devices) d->Talk(data, size, now);
}

std::size_t Ieee1394Board::TakeReceived(uint8_t* data, std::size_t max) {
    std::lock_guard<std::mutex> g(m_regs);
    const std::size_t n = std::min(max, m_received.size());
    std::copy(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(n), data);
    m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

void Ieee1394Board::DropReceived() {
    std::lock_guard<std::mutex> g(m_regs);
    m_received.clear();
}

// ---- Devices ----

Ieee1394Device& Ieee1394Board::AddDevice(const Ieee1394DeviceSpec& spec) {
    m_devices.push_back(std::make_unique<Ieee1394Device>(m_bus, spec));
    m_bus.Attach(m_devices.back().get());
    m_bus.Reset();
    return *m_devices.back();
}

void Ieee1394Board::RemoveDevice(const Ieee1394Device& device) {
    auto it =
        std::find_if(m_devices.begin(), m_devices.end(), [&](const auto& d) { return d.get() == &device; });
    if (it == m_devices.end()) return;
    m_bus.Detach(it->get());
    {
        std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
        m_devices.erase(it);
    }
    m_bus.Reset();
}

void Ieee1394Board::RemoveAllDevices() {
    {
        std::lock_guard<std::recursive_mutex> g(m_bus.Lock());
        for (auto& d : m_devices) m_bus.Detach(d.get());
        m_devices.clear();
    }
    m_bus.Reset();
}

Ieee1394Device* Ieee1394Board::Device(std::size_t index) {
    return index < m_devices.size() ? m_devices[index].get() : nullptr;
}

// ---- What tests look at ----

uint32_t Ieee1394Board::DataPathControl() const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_dataPath;
}
std::vector<uint32_t> Ieee1394Board::DataPathWrites() const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_dataPathWrites;
}
uint32_t Ieee1394Board::ChipRegister(uint32_t offset) const {
    std::lock_guard<std::mutex> g(m_regs);
    return offset < 4096 ? m_chip[offset / 4] : 0;
}
uint8_t Ieee1394Board::PhyRegister(int reg) const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_phyRegs[reg & 0xF];
}
int Ieee1394Board::BusResetsDone() const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_resets;
}
int Ieee1394Board::LampWrites() const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_lampWrites;
}
bool Ieee1394Board::Transmitting() const {
    return ChipRegister(kTxControl) & kRun;
}
bool Ieee1394Board::Receiving() const {
    return ChipRegister(kRxControl) & kRun;
}
int Ieee1394Board::TransmitChannel() const {
    return static_cast<int>(ChipRegister(kTxControl) & 0x3F);
}
int Ieee1394Board::ReceiveChannel() const {
    return static_cast<int>(ChipRegister(kRxControl) & 0x3F);
}
uint64_t Ieee1394Board::SourcePacketsSent() const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_sent;
}
uint64_t Ieee1394Board::ReceiveOverflows() const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_overflows;
}

}  // namespace hwsim
