#pragma once
// Paces one TS into its slots: initial delay, the null turns of its transmission modes, rate stuffing
// with null packets, the HQ/LQ split by PID and PCR rewriting for the new packet positions. A source
// lives for a run and carries over between configurations while its TS stays in its lane.

#include <cstdint>
#include <vector>

#include "plexor/core/CPlexorFile.h"
#include "plexor/core/CTsElement.h"
#include "plexor/core/IPlexorUi.h"

namespace plexor {

inline constexpr int kSourceBufferPackets = 288;
inline constexpr int kMaxDivisors = 128;

// 47 1F FF 10 then FF: PID 1FFF, payload only, continuity counter 0 (ISO/IEC 13818-1 2.4.3.2).
const uint8_t* NullPacket();

// Unit-fraction pacing: with capacity / rate = A / C, every data packet is followed by base null
// packets, and one more for each divisor of the packet number (the remainder R / C written as a sum
// of 1 / d), carried to the next packet when several fall due together.
class CRateStuffing {
public:
    void Setup(uint64_t a, uint64_t c);
    // Null packets after data packet n (n counted from 1).
    uint64_t After(uint64_t n);
    uint64_t Base() const { return m_base; }
    const std::vector<uint64_t>& Divisors() const { return m_divisors; }

private:
    uint64_t m_base = 0;
    uint64_t m_carry = 0;
    std::vector<uint64_t> m_divisors;
};

class CTsSource {
public:
    enum Kind { kNull = 0 };

    explicit CTsSource(IPlexorUi& ui) : m_ui(ui) {}
    CTsSource(const CTsSource&) = delete;
    CTsSource& operator=(const CTsSource&) = delete;

    // 0, or kErrFileNotOpen / kErrCannotRead with the message shown.
    int Open(const CTsElement& ts);
    void OpenNull();
    void Close();

    // The next slot packet for layer 0 (HQ) or 1 (LQ): CopySize() bytes (a null packet has 204).
    // nullptr on a fatal error, with `rc` set and the message shown.
    const uint8_t* Next(int layer, int& rc);

    const CTsElement* Ts() const { return m_ts; }
    bool IsOpen() const { return m_open; }
    int CopySize() const { return m_copySize; }
    const CRateStuffing& Stuffing() const { return m_stuffing; }

private:
    struct LayerTurns {
        uint32_t a = 1, b = 0, pos = 0;
        bool active = false;
    };

    const uint8_t* NextSTmcc(int& rc);
    const uint8_t* NextPlain(int layer, int& rc);
    // Oldest buffered packet for the layer, or nullptr; -1 in rc on a fatal refill.
    uint8_t* Take(int layer, int& rc);
    uint8_t* Find(int layer);
    // 1 packets came in, 0 nothing more to read, negative fatal.
    int Refill();
    bool Fits(int layer, const uint8_t* pkt) const;
    void RewritePcr(uint8_t* pkt) const;
    const uint8_t* Null() { return NullPacket(); }

    IPlexorUi& m_ui;
    const CTsElement* m_ts = nullptr;
    bool m_open = false;
    int m_kind = kNull;
    CPlexorFile m_file;
    bool m_eof = true;
    bool m_stopped = false;  // S-TMCC input changed its configuration
    uint32_t m_packetSize = 204;
    int m_copySize = 204;
    uint32_t m_delay = 0;
    LayerTurns m_turns[2];
    bool m_split = false;
    CRateStuffing m_stuffing;
    uint64_t m_skip = 0;
    uint64_t m_n = 0;
    uint64_t m_output = 0;

    std::vector<uint8_t> m_buf;  // kSourceBufferPackets * packet size
    bool m_occupied[kSourceBufferPackets] = {};
    int m_filled = 0;            // entries [0, m_filled) hold packets read
    int m_hint[2] = {0, 0};      // below it nothing fits the layer
    int m_sTmccNext = 0;         // next entry of an S-TMCC input
};

}  // namespace plexor
