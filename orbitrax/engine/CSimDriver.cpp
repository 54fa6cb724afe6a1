#include "orbitrax/engine/CSimDriver.h"

namespace orbitrax {

namespace {

uint32_t ToStatus(hwsim::BusStatus s) {
    switch (s) {
    case hwsim::BusStatus::Ok: return kDrvSuccess;
    case hwsim::BusStatus::DeviceMissing: return kDrvInvalidDriverHandle;
    case hwsim::BusStatus::BadHandle: return kDrvInvalidHandle;
    case hwsim::BusStatus::NoResources: return kDrvInsufficientResources;
    case hwsim::BusStatus::Refused: return kDrvResourceOverlap;
    case hwsim::BusStatus::Failed: break;
    }
    return kDrvError;
}

}  // namespace

CSimDriver::CSimDriver(std::shared_ptr<hwsim::PciBus> bus) : m_bus(std::move(bus)) {}

uint32_t CSimDriver::DriverVersion(uint32_t& version) { return ToStatus(m_bus->DriverVersion(version)); }

uint32_t CSimDriver::ScanCards(uint32_t vendor, uint32_t device, std::vector<PciCard>& found) {
    found.clear();
    std::vector<hwsim::BusFunction> all;
    auto st = m_bus->Scan(all);
    if (st != hwsim::BusStatus::Ok)
        return ToStatus(st);
    for (const auto& f : all)
        if ((vendor == 0 || f.vendor == vendor) && (device == 0 || f.device == device))
            found.push_back({f.vendor, f.device, {f.bus, f.slot, f.function}});
    return kDrvSuccess;
}

uint32_t CSimDriver::GetCardInfo(const PciSlot& slot, CardInfo& info) {
    info = {};
    std::vector<hwsim::BusSpace> spaces;
    auto st = m_bus->Resources(slot.bus, slot.slot, slot.function, spaces, info.hasInterrupt);
    if (st != hwsim::BusStatus::Ok)
        return ToStatus(st);
    for (const auto& s : spaces)
        info.spaces.push_back({s.memory ? AddressKind::Memory : AddressKind::Io, s.base, 0, s.size});
    return kDrvSuccess;
}

uint32_t CSimDriver::RegisterCard(const PciSlot& slot, const CardInfo&, CardHandle& card) {
    return ToStatus(m_bus->Attach(slot.bus, slot.slot, slot.function, card));
}

void CSimDriver::UnregisterCard(CardHandle card) { m_bus->Detach(card); }

uint32_t CSimDriver::EnableInterrupt(CardHandle card, const InterruptAck& ack, std::function<void()> handler) {
    auto st = m_bus->EnableInterrupt(card, ack.space, ack.statusOffset, std::move(handler));
    return st == hwsim::BusStatus::Refused ? kDrvInterruptRefused : ToStatus(st);
}

void CSimDriver::DisableInterrupt(CardHandle card) { m_bus->DisableInterrupt(card); }

uint32_t CSimDriver::Read32(CardHandle card, int space, uint32_t offset) { return m_bus->Read32(card, space, offset); }

void CSimDriver::Write32(CardHandle card, int space, uint32_t offset, uint32_t value) {
    m_bus->Write32(card, space, offset, value);
}

uint32_t CSimDriver::LockDmaBuffer(void* buffer, std::size_t size, DmaLock& lock) {
    lock = {};
    auto st = m_bus->LockDma(buffer, size, lock.physAddress);
    if (st != hwsim::BusStatus::Ok)
        return ToStatus(st);
    lock.handle = static_cast<uintptr_t>(lock.physAddress);
    return kDrvSuccess;
}

void CSimDriver::UnlockDmaBuffer(const DmaLock& lock) { m_bus->UnlockDma(lock.physAddress); }

}  // namespace orbitrax
