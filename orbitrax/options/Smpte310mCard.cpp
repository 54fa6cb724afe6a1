/*
 * Keeps five set-up flags and turns them into the card's control byte. The setters store a flag
 * through SetFlag, which calls WriteControlByte; that composes the byte and sends it only if it
 * differs from m_last. Open clears the flags and the remembered byte, then writes the initial
 * set-up.
 */
#include "orbitrax/options/Smpte310mCard.h"

#include "platform/Event.h"

namespace orbitrax {

namespace {
// The pause the card needs between the byte and its strobe: a wait on an event nobody sets.
void DummyEventWait(int ms) {
    auto dummy = platform::Event::Create("dummy event", platform::Event::Reset::Auto, false);
    if (dummy) dummy->Wait(ms);
}
}  // namespace

Smpte310mCard::Smpte310mCard(std::shared_ptr<CKivaDriver> driver, OptionBoard fitted,
                             std::function<void(int)> strobeWait)
    : m_card(std::move(driver), fitted), m_wait(strobeWait ? std::move(strobeWait) : DummyEventWait) {}

int Smpte310mCard::Open() {
    m_card.Close();
    m_record = m_recordPort = m_playPort = m_vsb16 = m_asiPacket = 0;
    // Without this a remembered 0 would equal the byte of the cleared flags, and WriteControlByte
    // would skip the newly opened card.
    m_last.reset();
    const int rc = m_card.Open(OptionBoard::Smpte310m);
    if (rc != 0) return rc;
    WriteControlByte();
    m_card.Write32(0, kReset, 0);
    m_card.Write32(0, kDirection, 0);
    return 0;
}

void Smpte310mCard::Close() { m_card.Close(); }

uint8_t Smpte310mCard::ComposedByte() const {
    // Playing: bit 1 ASI packet format, bit 4 the 310M output. Recording: bit 3, bit 5 the 310M input.
    // Bit 2 is 16VSB both ways.
    uint8_t b = static_cast<uint8_t>(m_vsb16 << 2);
    // Recording from the 310M input with 16VSB gives 0x04 | 0x08 | 0x20 = 0x2C; playing ASI
    // packets to the 310M output gives 0x02 | 0x10 = 0x12. Flags of the other direction are kept
    // but left out, so changing one causes no write until the direction changes.
    if (m_record)
        b |= static_cast<uint8_t>(0x08 | (m_recordPort << 5));
    else
        b |= static_cast<uint8_t>((m_asiPacket << 1) | (m_playPort << 4));
    return b;
}

void Smpte310mCard::WriteControlByte() {
    const uint8_t b = ComposedByte();
    if (m_last && *m_last == b) return;
    if (m_card.IsOpen()) {
        m_card.Write32(0, kControlByte, b);
        m_wait(kStrobeWaitMs);
        // For 0x2C this second write is 0x2D; ComposedByte leaves bit 0 clear, so the strobe
        // always rises here.
        m_card.Write32(0, kControlByte, b | 1u);
    }
    m_last = b;
}

int Smpte310mCard::SetFlag(uint8_t& flag, int value) {
    if (value != 0 && value != 1) return 1;
    flag = static_cast<uint8_t>(value);
    WriteControlByte();
    return 0;
}

int Smpte310mCard::SetDirection(int record) {
    // Checked here as well as in SetFlag, so that a bad value never reaches the direction
    // register.
    if (record != 0 && record != 1) return 1;
    m_card.Write32(0, kDirection, record ? 1 : 2);
    return SetFlag(m_record, record);
}

int Smpte310mCard::SetRecordPort(int port310m) { return SetFlag(m_recordPort, port310m); }
int Smpte310mCard::SetPlayPort(int port310m) { return SetFlag(m_playPort, port310m); }
int Smpte310mCard::SetVsb16(int on) { return SetFlag(m_vsb16, on); }
int Smpte310mCard::SetAsiPacketFormat(int on) { return SetFlag(m_asiPacket, on); }

int Smpte310mCard::Rewrite() {
    m_last.reset();
    WriteControlByte();
    return 0;
}

int Smpte310mCard::ReadVersion(uint32_t& version) const {
    // Tells a closed card apart from a version word of 0, since Read32 gives 0 for both.
    if (!m_card.IsOpen()) return -1;
    version = m_card.Read32(0, kVersion);
    return 0;
}

}  // namespace orbitrax
