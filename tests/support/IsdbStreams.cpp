#include "tests/support/IsdbStreams.h"

namespace test {

Bytes IsdbtIip(uint8_t mode, uint8_t guard, bool partial, uint8_t emergency) {
    Bytes b(20, 0);
    PutBits(b, 16, 1, 1);  // TMCC synchronisation word
    PutBits(b, 24, 2, mode);
    PutBits(b, 26, 2, guard);
    PutBits(b, 28, 2, mode);
    PutBits(b, 30, 2, guard);
    PutBits(b, 38, 1, emergency);
    PutBits(b, 39, 1, partial ? 1 : 0);
    PutBits(b, 79, 1, partial ? 1 : 0);
    return b;
}

Bytes IsdbtFile(const IsdbtSpec& spec, const Stream* content) {
    Bytes out;
    uint8_t iipCc = 0;
    size_t next = 0;
    for (int u = 0; u < spec.units; ++u) {
        Packet p;
        if (u % spec.iipEvery == 0) {
            p = MakePacket(spec.iipPid, true, iipCc++);
            std::copy(spec.iip.begin(), spec.iip.end(), p.begin() + 4);
        } else if (content && next < content->packets.size()) {
            p = content->packets[next++];
        } else {
            p = NullPacket();
        }
        out.insert(out.end(), p.begin(), p.end());
        uint8_t info[16] = {};
        info[0] = uint8_t(spec.tmccIdentifier << 6 | (u == spec.frameHead ? 0x02 : 0));
        info[1] = u % spec.iipEvery == 0 ? 0x80 : 0x10;  // layer indicator: IIP, or layer A
        out.insert(out.end(), info, info + 16);
    }
    return out;
}

Bytes StmccFile(int units, int period, int firstSuperFrame, const Bytes& record7, const Stream* content) {
    Bytes out;
    size_t next = 0;
    for (int u = 0; u < units; ++u) {
        const Packet p = content && next < content->packets.size() ? content->packets[next++] : NullPacket();
        out.insert(out.end(), p.begin(), p.end());
        uint8_t mark = 0;
        const int k = u - firstSuperFrame;
        if (k >= 0 && k % period == 0) mark |= 0x02;
        if (k >= 0 && k % (8 * period) == 0) mark |= 0x01;
        out.push_back(mark);
        out.insert(out.end(), record7.begin(), record7.end());
        out.insert(out.end(), 8, 0x00);
    }
    return out;
}

Bytes MtmccFile(int frames, const Bytes& tmcc64, int skipUnits) {
    Bytes out;
    for (int f = 0; f < frames; ++f) {
        for (int u = 0; u < 48; ++u) {
            if (f == 0 && u < skipUnits) continue;
            Packet p = NullPacket();
            uint8_t first = 0x47;
            if (u == 0) first = 0x1B;
            else if (u == 1) first = 0x95;
            else if (u <= 9) first = tmcc64[size_t((f % 8) * 8 + u - 2)];
            else if (u == 10) first = 0xA3;
            else if (u == 11) first = 0x40;
            p[0] = first;
            out.insert(out.end(), p.begin(), p.end());
            out.insert(out.end(), 16, 0x00);
        }
    }
    return out;
}

}  // namespace test
