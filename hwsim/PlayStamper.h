#pragma once
// The main board's update function: with the update bit of the mode word set, the board completes the
// time of every PCR as its packet leaves. The engine has written the PCR initial value (plus any stress)
// into each PCR field, and PTS/DTS moved relative to that value; the board adds its own clock, counted in
// 27 MHz ticks from the first byte it sent since the FIFO was reset, to each PCR, and the same clock in
// 90 kHz units to the PTS and DTS of each PES header that starts in a packet, so that the timestamps stay
// with the clock they were made for. The output is then a stream a receiver can lock to, pass after pass.
// Packets are completed whole: the stamper holds back at most one packet.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace hwsim {

class PlayStamper {
public:
    // A new run: the clock starts again at 0 with the next byte.
    void Reset();
    // packetSize 0 (no packet sync) or update off: bytes pass unchanged. Rate in bit/s as num / den.
    void Configure(bool update, uint32_t packetSize, uint64_t rateNum, uint64_t rateDen);
    // Passes the bytes on (in order, possibly later) to `out`.
    void Process(const uint8_t* data, std::size_t size, const std::function<void(const uint8_t*, std::size_t)>& out);

    // The board's clock at a byte offset of the run, in 27 MHz ticks.
    uint64_t TicksAt(uint64_t byteOffset) const;

private:
    void Complete(uint8_t* packet, uint64_t ticks) const;

    bool m_on = false;
    uint32_t m_packetSize = 0;
    uint64_t m_num = 0, m_den = 1;
    uint64_t m_sent = 0;  // bytes passed on since the reset
    std::vector<uint8_t> m_partial;
};

}  // namespace hwsim
