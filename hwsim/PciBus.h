#pragma once
// The simulated PCI bus with its kernel driver: the boards a configuration fits (zero, one or two main
// boards, at most one option board), the driver's requests (version, scan, resources, locking, the
// interrupt thread with its kernel acknowledge, register access, DMA buffer locking) and the driver
// faults that the start-up error paths need.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hwsim/ClockModel.h"
#include "hwsim/MainBoard.h"
#include "hwsim/OptionBoard.h"

namespace hwsim {

constexpr uint32_t kVendorId = 0x1556;
constexpr uint32_t kMainDeviceId = 0x5555;

enum class DriverFault {
    None,
    DeviceMissing,     // the driver device cannot be opened
    OldVersion,        // the driver reports version 6.00
    ScanFails,         // the bus scan request fails
    CardInfoFails,     // the resource query fails
    MissingResources,  // the card reports no address space
    LockFails,         // the card cannot be locked
    InterruptRefused,  // the interrupt cannot be enabled
    DmaLockFails,      // host buffers cannot be locked for DMA
    OptionLockFails,   // the option board cannot be opened
};

enum class TimeMode { Real, Virtual };

struct BusConfig {
    int mainBoards = 1;   // 0, 1 or 2
    int optionBoard = 0;  // 0 none, 1..7
    DriverFault fault = DriverFault::None;
    TimeMode time = TimeMode::Real;
    std::shared_ptr<ClockModel> clock;  // null: the synthesiser decoder
    uint32_t driverVersion = 1001;      // major * 100 + minor
    uint32_t mainIdentity = (0x21u << 16) | 2u;
    uint32_t optionHardwareVersion = 3;
    uint32_t optionCodeVersion = 0x15;
};

// Status of a bus request.
enum class BusStatus { Ok, DeviceMissing, Failed, BadHandle, NoResources, Refused };

struct BusFunction {
    uint32_t vendor = 0, device = 0;
    uint32_t bus = 0, slot = 0, function = 0;
};

struct BusSpace {
    bool memory = true;
    uint64_t base = 0;
    uint64_t size = 0;
};

class PciBus {
public:
    explicit PciBus(BusConfig config);
    ~PciBus();
    PciBus(const PciBus&) = delete;
    PciBus& operator=(const PciBus&) = delete;

    BusStatus DriverVersion(uint32_t& version) const;
    BusStatus Scan(std::vector<BusFunction>& functions) const;
    BusStatus Resources(uint32_t bus, uint32_t slot, uint32_t function, std::vector<BusSpace>& spaces,
                        bool& interrupt) const;
    // Handles are never 0.
    BusStatus Attach(uint32_t bus, uint32_t slot, uint32_t function, uintptr_t& handle);
    void Detach(uintptr_t handle);

    uint32_t Read32(uintptr_t handle, int space, uint32_t offset);
    void Write32(uintptr_t handle, int space, uint32_t offset, uint32_t value);

    // Starts the interrupt thread of a main board, or of an option board with an interrupt line: for
    // each interrupt it reads the status register at ackOffset of ackSpace and writes it back, then
    // calls the handler.
    BusStatus EnableInterrupt(uintptr_t handle, int ackSpace, uint32_t ackOffset, std::function<void()> handler);
    void DisableInterrupt(uintptr_t handle);

    BusStatus LockDma(void* buffer, std::size_t size, uint64_t& busAddress);
    void UnlockDma(uint64_t busAddress);
    std::size_t LockedDmaBuffers() const;

    // The boards themselves, for the program's port set-up and for tests.
    MainBoard* Main(int index);
    OptionBoard* Option();
    const BusConfig& Config() const { return m_config; }
    // Virtual time: advances every main board and an option board that keeps its own time.
    void Advance(uint64_t ns);

private:
    struct Slot;
    struct Attachment;
    struct Interrupt;
    const Slot* Find(uint32_t bus, uint32_t slot, uint32_t function) const;
    uint8_t* HostMemory(uint64_t busAddress, std::size_t size);

    BusConfig m_config;
    std::vector<std::unique_ptr<MainBoard>> m_mains;
    std::unique_ptr<OptionBoard> m_option;
    std::vector<Slot> m_slots;

    mutable std::mutex m_lock;
    std::map<uintptr_t, Attachment> m_attached;
    uintptr_t m_nextHandle = 1;
    std::map<uint64_t, std::pair<uint8_t*, std::size_t>> m_dma;  // bus address -> host range
    static constexpr uint64_t kBusBase = 0x10000000, kBusTop = uint64_t{1} << 32;
    uint64_t m_nextBusAddress = kBusBase;
    std::map<uintptr_t, std::unique_ptr<Interrupt>> m_interrupts;
};

}  // namespace hwsim
