// Any bytes, cut into datagrams by a length byte each, go through the RTP parser and the sequence
// accounting: nothing may be read past a datagram, and what is handed on is only ever payload that came in.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "hwsim/RtpPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hwsim::RtpSequence sequence(4, 1000);
    uint64_t received = 0, handedOn = 0, now = 0;
    auto sink = [&](const uint8_t*, std::size_t n) { handedOn += n; };
    while (size > 0) {
        const std::size_t n = std::min<std::size_t>(data[0], size - 1);
        const uint8_t* datagram = data + 1;
        hwsim::RtpHeader h;
        std::size_t at = 0, payload = 0;
        if (hwsim::ParseRtpPacket(datagram, n, h, at, payload)) {
            if (at + payload > n) std::abort();
            received += payload;
            sequence.Take(h, datagram + at, payload, now, sink);
        }
        now += 300;
        sequence.Expire(now, sink);
        data += 1 + n;
        size -= 1 + n;
    }
    sequence.Expire(now + 1'000'000, sink);
    if (handedOn > received) std::abort();
    return 0;
}
