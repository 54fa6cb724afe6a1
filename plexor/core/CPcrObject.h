#pragma once
// One PCR reference of one PCR PID of a TS: the first PCR seen on the PID and the packet that
// carried it, from which the PCR of any later output position follows.

#include <cstdint>

namespace plexor {

class CPcrObject {
public:
    uint16_t m_pid = 0;
    uint32_t m_refIndex = 0;  // packet index in the TS file, from 0
    uint64_t m_refPcr = 0;    // base * 300 + extension
    uint32_t m_slots = 0;     // contract slots of the owning TS (16 bits in files)
};

}  // namespace plexor
