#pragma once
// The kernel-driver seam under the card library: PCI scan, card resources, locking, the interrupt with
// its kernel acknowledge, 32-bit register access and DMA buffer locking. The default implementation is
// the simulated bus (CSimDriver); a real kernel driver implements the same requests.
// Every request returns a driver status (kDrvSuccess or a failure), never throws.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orbitrax {

// Driver status values. Their texts (DriverStatusText) are what the log shows.
enum DriverStatus : uint32_t {
    kDrvSuccess = 0,
    kDrvInvalidDriverHandle = 1,
    kDrvError = 2,
    kDrvInvalidHandle = 3,
    kDrvInsufficientResources = 4,
    kDrvResourceOverlap = 5,
    kDrvNotFound = 6,
    kDrvWrongVersion = 7,
    kDrvInterruptRefused = 8,
};
std::string DriverStatusText(uint32_t status);

struct PciSlot {
    uint32_t bus = 0;
    uint32_t slot = 0;
    uint32_t function = 0;
};

struct PciCard {
    uint32_t vendor = 0;
    uint32_t device = 0;
    PciSlot slot;
};

enum class AddressKind { Memory, Io };

struct AddressSpace {
    AddressKind kind = AddressKind::Memory;
    uint64_t physBase = 0;
    uintptr_t userAddress = 0;
    uint64_t size = 0;
};

struct CardInfo {
    std::vector<AddressSpace> spaces;  // up to seven; 0 the board's registers, 1 the bridge
    bool hasInterrupt = false;
};

using CardHandle = uintptr_t;  // 0 is no card

struct DmaLock {
    uintptr_t handle = 0;
    uint64_t physAddress = 0;
};

// The two-step kernel acknowledge: read the status register, write the value back.
struct InterruptAck {
    int space = 0;
    uint32_t statusOffset = 0;
};

class CKivaDriver {
public:
    virtual ~CKivaDriver() = default;

    // Opens the driver device for this request and reports its version as major * 100 + minor.
    // A failure to open the device is kDrvInvalidDriverHandle.
    virtual uint32_t DriverVersion(uint32_t& version) = 0;
    // All cards of the vendor and device (device 0: every card of the bus, any vendor when vendor is 0).
    virtual uint32_t ScanCards(uint32_t vendor, uint32_t device, std::vector<PciCard>& found) = 0;
    virtual uint32_t GetCardInfo(const PciSlot& slot, CardInfo& info) = 0;
    // Locks the card and its resources; the handle stays valid until UnregisterCard.
    virtual uint32_t RegisterCard(const PciSlot& slot, const CardInfo& info, CardHandle& card) = 0;
    virtual void UnregisterCard(CardHandle card) = 0;

    // Calls `handler` on the driver's interrupt thread for each interrupt of the card, after the kernel
    // acknowledge has read and written back the status register.
    virtual uint32_t EnableInterrupt(CardHandle card, const InterruptAck& ack,
                                     std::function<void()> handler) = 0;
    // Returns after the interrupt thread has ended; the handler is not called any more.
    virtual void DisableInterrupt(CardHandle card) = 0;

    virtual uint32_t Read32(CardHandle card, int space, uint32_t offset) = 0;
    virtual void Write32(CardHandle card, int space, uint32_t offset, uint32_t value) = 0;

    // One contiguous block of host memory, pinned for the board's DMA; its bus address is returned.
    virtual uint32_t LockDmaBuffer(void* buffer, std::size_t size, DmaLock& lock) = 0;
    virtual void UnlockDmaBuffer(const DmaLock& lock) = 0;
};

}  // namespace orbitrax
