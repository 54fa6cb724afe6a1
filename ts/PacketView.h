#pragma once
// A view of one transport-stream packet (ISO/IEC 13818-1 2.4.3.2, 2.4.3.4, 2.4.3.5): the header fields,
// the adaptation field's length and PCR, and where the payload begins. The view reads only the first 188
// bytes of what it is given; the 4, 16 or 20 bytes that follow in a 192-, 204- or 208-byte unit are the
// caller's. Every read stays inside those 188 bytes whatever the packet holds, except where a method
// says that the caller has checked a flag first.
//
// PacketView reads; MutablePacketView also writes the fields that restamping changes.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "ts/Pcr.h"

namespace ts {

constexpr std::size_t kPacketSize = 188;
constexpr uint8_t kSyncByte = 0x47;
constexpr uint16_t kPidCount = 8192;
constexpr uint16_t kPatPid = 0x0000;
constexpr uint16_t kCatPid = 0x0001;
constexpr uint16_t kNullPid = 0x1FFF;

// adaptation_field_control
enum class AdaptationFieldControl : uint8_t { Reserved = 0, PayloadOnly = 1, AdaptationOnly = 2, Both = 3 };

template <class Byte>
class BasicPacketView {
public:
    // `bytes` holds at least the 188 bytes of a packet.
    explicit BasicPacketView(std::span<Byte> bytes) : m_p(bytes.data()) { assert(bytes.size() >= kPacketSize); }

    // The 188 bytes of the packet.
    std::span<Byte, kPacketSize> Bytes() const { return std::span<Byte, kPacketSize>(m_p, kPacketSize); }

    bool HasSync() const { return m_p[0] == kSyncByte; }
    bool TransportError() const { return (m_p[1] & 0x80) != 0; }
    bool PayloadUnitStart() const { return (m_p[1] & 0x40) != 0; }
    bool TransportPriority() const { return (m_p[1] & 0x20) != 0; }
    uint16_t Pid() const { return static_cast<uint16_t>(((m_p[1] & 0x1F) << 8) | m_p[2]); }
    uint8_t Scrambling() const { return static_cast<uint8_t>(m_p[3] >> 6); }
    AdaptationFieldControl FieldControl() const { return static_cast<AdaptationFieldControl>((m_p[3] >> 4) & 3); }
    bool HasAdaptationField() const { return (m_p[3] & 0x20) != 0; }
    bool HasPayload() const { return (m_p[3] & 0x10) != 0; }
    uint8_t ContinuityCounter() const { return m_p[3] & 0x0F; }

    // adaptation_field_length; read it only with an adaptation field.
    uint8_t AdaptationFieldLength() const { return m_p[4]; }
    // discontinuity_indicator of a non-empty adaptation field: the time base or the counter starts anew here.
    bool Discontinuity() const { return HasAdaptationField() && m_p[4] > 0 && (m_p[5] & 0x80) != 0; }
    // The PCR_flag of a non-empty adaptation field.
    bool PcrFlag() const { return HasAdaptationField() && m_p[4] > 0 && (m_p[5] & 0x10) != 0; }
    // An adaptation field long enough to hold the PCR, with the flag set.
    bool HasPcr() const { return HasAdaptationField() && m_p[4] >= 7 && (m_p[5] & 0x10) != 0; }
    // 27 MHz ticks; only where HasPcr().
    uint64_t Pcr() const { return DecodePcr(m_p + 6); }
    // The six PCR bytes; only where HasPcr().
    Byte* PcrField() const { return m_p + 6; }

    // The first payload byte: 4, or 5 + adaptation_field_length. At 188 or beyond when the adaptation
    // field fills (or claims more than) the packet.
    std::size_t PayloadOffset() const { return HasAdaptationField() ? 5u + m_p[4] : 4u; }
    // The payload inside the 188 bytes (empty when the adaptation field leaves none).
    std::span<Byte> Payload() const {
        const std::size_t at = PayloadOffset();
        return at >= kPacketSize ? std::span<Byte>() : std::span<Byte>(m_p + at, kPacketSize - at);
    }

    // ---- Writes (MutablePacketView only) ----
    void SetContinuityCounter(uint8_t cc) const
        requires(!std::is_const_v<Byte>)
    {
        m_p[3] = static_cast<uint8_t>((m_p[3] & 0xF0) | (cc & 0x0F));
    }
    // Only where HasPcr(); the reserved bits are written as ones.
    void SetPcr(uint64_t ticks) const
        requires(!std::is_const_v<Byte>)
    {
        EncodePcr(ticks, m_p + 6);
    }

private:
    Byte* m_p;
};

using PacketView = BasicPacketView<const uint8_t>;
using MutablePacketView = BasicPacketView<uint8_t>;

}  // namespace ts
