/*
 * Finds the one PCI card that matches the fitted option board, registers it with the shared
 * driver, and passes window reads, writes and interrupt calls on under its handle. A nonzero
 * m_card marks the card as open, and the other calls test it or m_interrupt before they use the
 * driver.
 */
#include "orbitrax/options/OptionCardAccess.h"

#include <vector>

#include "orbitrax/engine/CCardLibrary.h"

namespace orbitrax {

OptionCardAccess::OptionCardAccess(std::shared_ptr<CKivaDriver> driver, OptionBoard fitted)
    : m_driver(std::move(driver)), m_fitted(fitted) {}

OptionCardAccess::~OptionCardAccess() { Close(); }

int OptionCardAccess::Open(OptionBoard board) {
    // This test comes before Close, so a refused board leaves a card that is already open as it
    // was.
    if (m_fitted != board || !m_driver) return kWrongBoard;
    Close();
    std::vector<PciCard> found;
    if (m_driver->ScanCards(kKivaVendorId, OptionDeviceId(board), found) != kDrvSuccess || found.empty())
        return kNoCard;
    if (found.size() > 1) return kManyCards;
    CardInfo info;
    if (m_driver->GetCardInfo(found[0].slot, info) != kDrvSuccess || info.spaces.empty()) return kWrongBoard;
    // The handle reaches m_card only once registration succeeds, so a failure after Close leaves
    // the object closed.
    CardHandle card = 0;
    if (m_driver->RegisterCard(found[0].slot, info, card) != kDrvSuccess) return kWrongBoard;
    m_card = card;
    return kOk;
}

void OptionCardAccess::Close() {
    if (!m_card) return;
    // Must come first, because it passes m_card to the driver while the card is still registered.
    DisableInterrupt();
    m_driver->UnregisterCard(m_card);
    m_card = 0;
}

uint32_t OptionCardAccess::Read32(int window, uint32_t offset) const {
    return m_card ? m_driver->Read32(m_card, window, offset) : 0;
}

void OptionCardAccess::Write32(int window, uint32_t offset, uint32_t value) const {
    if (m_card) m_driver->Write32(m_card, window, offset, value);
}

int OptionCardAccess::EnableInterrupt(const InterruptAck& ack, std::function<void()> handler) {
    // A second enable is refused, and the first handler stays until DisableInterrupt.
    if (!m_card || m_interrupt) return kNoInterrupt;
    if (m_driver->EnableInterrupt(m_card, ack, std::move(handler)) != kDrvSuccess) return kNoInterrupt;
    m_interrupt = true;
    return kOk;
}

void OptionCardAccess::DisableInterrupt() {
    if (!m_interrupt) return;
    m_driver->DisableInterrupt(m_card);
    m_interrupt = false;
}

}  // namespace orbitrax
