#pragma once
// The card library's driver over the simulated PCI bus: the instrument's default hardware on Linux.

#include <memory>

#include "hwsim/PciBus.h"
#include "orbitrax/engine/CKivaDriver.h"

namespace orbitrax {

class CSimDriver : public CKivaDriver {
public:
    explicit CSimDriver(std::shared_ptr<hwsim::PciBus> bus);

    hwsim::PciBus& Bus() { return *m_bus; }

    uint32_t DriverVersion(uint32_t& version) override;
    uint32_t ScanCards(uint32_t vendor, uint32_t device, std::vector<PciCard>& found) override;
    uint32_t GetCardInfo(const PciSlot& slot, CardInfo& info) override;
    uint32_t RegisterCard(const PciSlot& slot, const CardInfo& info, CardHandle& card) override;
    void UnregisterCard(CardHandle card) override;
    uint32_t EnableInterrupt(CardHandle card, const InterruptAck& ack, std::function<void()> handler) override;
    void DisableInterrupt(CardHandle card) override;
    uint32_t Read32(CardHandle card, int space, uint32_t offset) override;
    void Write32(CardHandle card, int space, uint32_t offset, uint32_t value) override;
    uint32_t LockDmaBuffer(void* buffer, std::size_t size, DmaLock& lock) override;
    void UnlockDmaBuffer(const DmaLock& lock) override;

private:
    std::shared_ptr<hwsim::PciBus> m_bus;
};

}  // namespace orbitrax
