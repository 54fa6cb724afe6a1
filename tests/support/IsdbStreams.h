#pragma once
// Files in the ISDB unit formats that the probe recognises: ISDB-T broadcast TS (204-byte units with the
// ISDB-T information and an IIP), S-TMCC and M-TMCC.

#include <cstdint>

#include "tests/support/StreamBuilder.h"

namespace test {

// ISDB-T broadcast TS in 204-byte units: ISDB-T information bytes 188..191 on every unit (TMCC
// identifier in the top bits of byte 188), an IIP on iipPid every iipEvery units, the frame-head
// flag on unit frameHead. iip holds the 20 bytes from packet offset 4.
struct IsdbtSpec {
    int units = 200;
    uint8_t tmccIdentifier = 2;
    uint16_t iipPid = 0x1FF0;
    int iipEvery = 10;
    int frameHead = 5;
    Bytes iip = Bytes(20, 0);
};
Bytes IsdbtIip(uint8_t mode, uint8_t guard, bool partial, uint8_t emergency = 0);
Bytes IsdbtFile(const IsdbtSpec& spec, const Stream* content = nullptr);

// S-TMCC: 204-byte units, frame mark every `period` units, super-frame mark every 8 periods from
// unit `firstSuperFrame`, the same record bytes 189..195 everywhere.
Bytes StmccFile(int units, int period, int firstSuperFrame, const Bytes& record7, const Stream* content = nullptr);

// M-TMCC: 48-unit frames of 204 bytes whose first bytes are 0x1B 0x95, eight TMCC bytes, 0xA3 0x40,
// then 0x47; tmcc64 gives the TMCC bytes of eight frames; the file starts `skipUnits` into a frame.
Bytes MtmccFile(int frames, const Bytes& tmcc64, int skipUnits = 0);

}  // namespace test
