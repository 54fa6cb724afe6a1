#include "hwsim/PciBus.h"

#include "platform/ThreadName.h"

namespace hwsim {

namespace {
constexpr uint32_t kOptionDeviceBase = 0x5555;  // option type n has device 0x5555 + n
}

struct PciBus::Slot {
    BusFunction id;
    int mainIndex = -1;  // -1: not a main board
    bool option = false;
};

// The pointer aims into m_slots, so that vector must not change once the constructor is done.
struct PciBus::Attachment {
    const Slot* slot = nullptr;
};

// The interrupt thread of one attached board, main or option.
struct PciBus::Interrupt {
    std::atomic<bool> stop{false};
    std::thread thread;
    std::function<bool(const std::atomic<bool>&, int)> wait;
    std::function<void()> wake;
    std::function<void(bool)> attached;
};

PciBus::PciBus(BusConfig config) : m_config(std::move(config)) {
    if (!m_config.clock)
        m_config.clock = std::make_shared<SynthClockModel>();
    // Something that is not ours sits on the bus too, as on any PC.
    m_slots.push_back({{0x8086, 0x7190, 0, 0, 0}, -1, false});
    int mains = std::max(0, std::min(m_config.mainBoards, 2));
    for (int i = 0; i < mains; ++i) {
        // Each board has its own synthesisers; the first one uses the configured model.
        auto clock = i == 0 ? m_config.clock : std::make_shared<SynthClockModel>();
        m_mains.push_back(std::make_unique<MainBoard>(clock, m_config.mainIdentity));
        m_mains.back()->SetHostMemory([this](uint64_t a, std::size_t n) { return HostMemory(a, n); });
        m_slots.push_back({{kVendorId, kMainDeviceId, 1, static_cast<uint32_t>(10 + i), 0}, i, false});
    }
    if (m_config.optionBoard >= 1 && m_config.optionBoard <= 7) {
        m_option = MakeOptionBoard(m_config.optionBoard, m_config.optionHardwareVersion, m_config.optionCodeVersion);
        m_slots.push_back(
            {{kVendorId, kOptionDeviceBase + static_cast<uint32_t>(m_config.optionBoard), 1, 12, 0}, -1, true});
    }
    if (m_config.time == TimeMode::Real) {
        for (auto& m : m_mains)
            m->StartRealTime();
        if (m_option)
            m_option->StartRealTime();
    }
}

PciBus::~PciBus() {
    std::vector<uintptr_t> handles;
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (auto& [h, irq] : m_interrupts)
            handles.push_back(h);
    }
    for (uintptr_t h : handles)
        DisableInterrupt(h);
    for (auto& m : m_mains)
        m->StopRealTime();
    if (m_option)
        m_option->StopRealTime();
}

BusStatus PciBus::DriverVersion(uint32_t& version) const {
    if (m_config.fault == DriverFault::DeviceMissing)
        return BusStatus::DeviceMissing;
    version = m_config.fault == DriverFault::OldVersion ? 600 : m_config.driverVersion;
    return BusStatus::Ok;
}

BusStatus PciBus::Scan(std::vector<BusFunction>& functions) const {
    functions.clear();
    if (m_config.fault == DriverFault::DeviceMissing)
        return BusStatus::DeviceMissing;
    if (m_config.fault == DriverFault::ScanFails)
        return BusStatus::Failed;
    for (const Slot& s : m_slots)
        functions.push_back(s.id);
    return BusStatus::Ok;
}

const PciBus::Slot* PciBus::Find(uint32_t bus, uint32_t slot, uint32_t function) const {
    for (const Slot& s : m_slots)
        if (s.id.bus == bus && s.id.slot == slot && s.id.function == function)
            return &s;
    return nullptr;
}

BusStatus PciBus::Resources(uint32_t bus, uint32_t slot, uint32_t function, std::vector<BusSpace>& spaces,
                            bool& interrupt) const {
    spaces.clear();
    interrupt = false;
    const Slot* s = Find(bus, slot, function);
    if (!s)
        return BusStatus::BadHandle;
    if (m_config.fault == DriverFault::CardInfoFails)
        return BusStatus::Failed;
    if (s->id.vendor != kVendorId || (m_config.fault == DriverFault::MissingResources && s->mainIndex >= 0))
        return BusStatus::Ok;
    uint64_t base = 0xF0000000u + (static_cast<uint64_t>(slot) << 16);
    if (s->option && m_option) {
        for (uint64_t size : m_option->SpaceSizes()) {
            spaces.push_back({true, base, size});
            base += 0x1000;
        }
        interrupt = m_option->HasInterrupt();
        return BusStatus::Ok;
    }
    spaces.push_back({true, base, 128});
    if (s->mainIndex >= 0) {
        spaces.push_back({false, 0xD000u + (static_cast<uint64_t>(slot) << 8), 128});  // the bridge, I/O
        interrupt = true;
    }
    return BusStatus::Ok;
}

BusStatus PciBus::Attach(uint32_t bus, uint32_t slot, uint32_t function, uintptr_t& handle) {
    handle = 0;
    const Slot* s = Find(bus, slot, function);
    if (!s || s->id.vendor != kVendorId)
        return BusStatus::BadHandle;
    if ((m_config.fault == DriverFault::LockFails && s->mainIndex >= 0) ||
        (m_config.fault == DriverFault::OptionLockFails && s->option))
        return BusStatus::Refused;
    std::lock_guard<std::mutex> g(m_lock);
    // Attaching a slot again gives a further handle; numbers are not used twice.
    handle = m_nextHandle++;
    m_attached[handle] = {s};
    return BusStatus::Ok;
}

void PciBus::Detach(uintptr_t handle) {
    // Runs before m_lock is taken, since it locks the same mutex, and ends the handler's thread
    // before the handle disappears.
    DisableInterrupt(handle);
    std::lock_guard<std::mutex> g(m_lock);
    m_attached.erase(handle);
}

uint32_t PciBus::Read32(uintptr_t handle, int space, uint32_t offset) {
    const Slot* s = nullptr;
    {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_attached.find(handle);
        // An unknown handle reads as all ones, like an absent device on a real PCI bus.
        if (it == m_attached.end())
            return 0xFFFFFFFFu;
        // The pointer stays good after unlocking because the slots are fixed. The board is called
        // unlocked, as a hung one can block and would hold up other requests.
        s = it->second.slot;
    }
    if (s->mainIndex >= 0)
        return m_mains[static_cast<std::size_t>(s->mainIndex)]->Read32(space, offset);
    if (s->option && m_option)
        return m_option->Read32(space, offset);
    return 0xFFFFFFFFu;
}

void PciBus::Write32(uintptr_t handle, int space, uint32_t offset, uint32_t value) {
    const Slot* s = nullptr;
    {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_attached.find(handle);
        if (it == m_attached.end())
            return;
        s = it->second.slot;
    }
    if (s->mainIndex >= 0)
        m_mains[static_cast<std::size_t>(s->mainIndex)]->Write32(space, offset, value);
    else if (s->option && m_option)
        m_option->Write32(space, offset, value);
}

BusStatus PciBus::EnableInterrupt(uintptr_t handle, int ackSpace, uint32_t ackOffset,
                                  std::function<void()> handler) {
    auto irq = std::make_unique<Interrupt>();
    std::function<uint32_t(int, uint32_t)> read;
    std::function<void(int, uint32_t, uint32_t)> write;
    {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_attached.find(handle);
        if (it == m_attached.end())
            return BusStatus::BadHandle;
        const Slot* slot = it->second.slot;
        if (slot->mainIndex >= 0) {
            MainBoard* board = m_mains[static_cast<std::size_t>(slot->mainIndex)].get();
            irq->wait = [board](const std::atomic<bool>& stop, int ms) { return board->WaitInterrupt(stop, ms); };
            irq->wake = [board] { board->WakeInterruptWaiters(); };
            irq->attached = [board](bool on) { board->SetInterruptAttached(on); };
            read = [board](int sp, uint32_t off) { return board->Read32(sp, off); };
            write = [board](int sp, uint32_t off, uint32_t v) { board->Write32(sp, off, v); };
        } else if (slot->option && m_option && m_option->HasInterrupt()) {
            OptionBoard* board = m_option.get();
            irq->wait = [board](const std::atomic<bool>& stop, int ms) { return board->WaitInterrupt(stop, ms); };
            irq->wake = [board] { board->WakeInterruptWaiters(); };
            irq->attached = [](bool) {};
            read = [board](int sp, uint32_t off) { return board->Read32(sp, off); };
            write = [board](int sp, uint32_t off, uint32_t v) { board->Write32(sp, off, v); };
        } else {
            return BusStatus::BadHandle;
        }
        if (m_config.fault == DriverFault::InterruptRefused)
            return BusStatus::Refused;
        if (m_interrupts.count(handle))
            return BusStatus::Failed;
    }
    Interrupt* raw = irq.get();
    raw->attached(true);
    raw->thread = std::thread([raw, read, write, ackSpace, ackOffset, handler = std::move(handler)] {
        platform::SetCurrentThreadName("interrupt");
        while (!raw->stop) {
            if (!raw->wait(raw->stop, 100))
                continue;
            // The kernel's part: read the status and write it back before the handler runs.
            uint32_t status = read(ackSpace, ackOffset);
            write(ackSpace, ackOffset, status);
            handler();
        }
    });
    std::lock_guard<std::mutex> g(m_lock);
    m_interrupts[handle] = std::move(irq);
    return BusStatus::Ok;
}

void PciBus::DisableInterrupt(uintptr_t handle) {
    std::unique_ptr<Interrupt> irq;
    {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_interrupts.find(handle);
        if (it == m_interrupts.end())
            return;
        irq = std::move(it->second);
        m_interrupts.erase(it);
    }
    irq->stop = true;
    irq->attached(false);
    irq->wake();
    irq->thread.join();
}

BusStatus PciBus::LockDma(void* buffer, std::size_t size, uint64_t& busAddress) {
    if (m_config.fault == DriverFault::DmaLockFails)
        return BusStatus::Refused;
    if (!buffer || size == 0)
        return BusStatus::Failed;
    // The bridge takes 32-bit bus addresses: ranges are handed out below 4 GiB, freed ones used again.
    auto span = [](std::size_t n) { return (static_cast<uint64_t>(n) + 0xFFFF) & ~static_cast<uint64_t>(0xFFFF); };
    // Ranges are rounded up to 64 KiB steps: 1 byte takes 0x10000, 0x10001 bytes take 0x20000.
    const uint64_t need = span(size);
    if (need > kBusTop - kBusBase)
        return BusStatus::NoResources;
    std::lock_guard<std::mutex> g(m_lock);
    // The search goes on from the end of the last range handed out, so a freed address is normally
    // not reused until the search wraps round.
    uint64_t at = m_nextBusAddress;
    for (int wraps = 0;;) {
        if (at + need > kBusTop) {
            // Wrapping once lets the search cover the space from its bottom; reaching the top
            // again means that no gap is large enough.
            if (++wraps > 1)
                return BusStatus::NoResources;
            at = kBusBase;
        }
        // The last range that starts before this one would end; ranges do not overlap, so no earlier
        // one can reach further.
        auto it = m_dma.lower_bound(at + need);
        if (it == m_dma.begin())
            break;
        --it;
        const uint64_t end = it->first + span(it->second.second);
        if (end <= at)
            break;
        // Jumps past the range in the way. With one of 0x20000 at 0x10000000, a search starting
        // there moves on to 0x10020000 and tries again.
        at = end;
    }
    busAddress = at;
    m_nextBusAddress = at + need;
    // The exact size is stored, not the rounded one, so HostMemory refuses the padding. The buffer
    // stays the caller's.
    m_dma[busAddress] = {static_cast<uint8_t*>(buffer), size};
    return BusStatus::Ok;
}

void PciBus::UnlockDma(uint64_t busAddress) {
    std::lock_guard<std::mutex> g(m_lock);
    m_dma.erase(busAddress);
}

std::size_t PciBus::LockedDmaBuffers() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_dma.size();
}

uint8_t* PciBus::HostMemory(uint64_t busAddress, std::size_t size) {
    std::lock_guard<std::mutex> g(m_lock);
    // Finds the first range above the address; the one before it is the only one that can contain
    // it.
    auto it = m_dma.upper_bound(busAddress);
    if (it == m_dma.begin())
        return nullptr;
    --it;
    uint64_t offset = busAddress - it->first;
    // The whole transfer must lie in one buffer: at offset 16 of a 100-byte buffer, 84 bytes pass
    // and 85 give nullptr.
    if (offset + size > it->second.second)
        return nullptr;
    return it->second.first + offset;
}

MainBoard* PciBus::Main(int index) {
    return index >= 0 && static_cast<std::size_t>(index) < m_mains.size() ? m_mains[static_cast<std::size_t>(index)].get()
                                                                           : nullptr;
}

OptionBoard* PciBus::Option() { return m_option.get(); }

void PciBus::Advance(uint64_t ns) {
    for (auto& m : m_mains)
        m->Advance(ns);
    if (m_option)
        m_option->Advance(ns);
}

}  // namespace hwsim
