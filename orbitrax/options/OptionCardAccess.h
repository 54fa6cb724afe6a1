#pragma once
// One option card opened through the card library's driver: found on the PCI bus by vendor and device
// id, its resources read, locked, then 32-bit reads and writes at a window and offset, and its interrupt
// with the kernel's two-step acknowledge. The option register layers stand on this and never on the
// driver's own requests.

#include <cstdint>
#include <functional>
#include <memory>

#include "orbitrax/engine/CKivaDriver.h"
#include "orbitrax/engine/OptionInterface.h"

namespace orbitrax {

class OptionCardAccess {
public:
    // Open results.
    static constexpr int kOk = 0, kWrongBoard = -1, kNoCard = -3, kManyCards = -4, kNoInterrupt = -5;

    // `fitted`: the option board the start-up detected; a card is opened only when it is `board`.
    OptionCardAccess(std::shared_ptr<CKivaDriver> driver, OptionBoard fitted);
    ~OptionCardAccess();
    OptionCardAccess(const OptionCardAccess&) = delete;
    OptionCardAccess& operator=(const OptionCardAccess&) = delete;

    // 0, or kWrongBoard (another board is fitted, or the card information cannot be read or locked),
    // kNoCard, kManyCards. An open card is closed first.
    int Open(OptionBoard board);
    void Close();
    bool IsOpen() const { return m_card != 0; }

    // With no card open a read gives 0 and a write does nothing.
    uint32_t Read32(int window, uint32_t offset) const;
    void Write32(int window, uint32_t offset, uint32_t value) const;

    // Calls `handler` on the driver's interrupt thread; 0 or kNoInterrupt.
    int EnableInterrupt(const InterruptAck& ack, std::function<void()> handler);
    void DisableInterrupt();

private:
    std::shared_ptr<CKivaDriver> m_driver;
    OptionBoard m_fitted;
    CardHandle m_card = 0;
    bool m_interrupt = false;
};

// The PCI device id of an option board (0x5556 for ASI up to 0x555C for SMPTE 310M).
constexpr uint32_t OptionDeviceId(OptionBoard board) { return 0x5555u + static_cast<uint32_t>(board); }

}  // namespace orbitrax
