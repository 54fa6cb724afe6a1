/*
 * Rewrites one 188-byte transport packet in place. The continuity counter comes first, then the
 * PCR field, and only in packets that start a payload unit the PES timestamps or the time section.
 * Counters are kept per PID from one pass to the next, while the PCR and time table helpers hold
 * state of their own. Start must run before the first Restamp. The settings are held by reference,
 * so they have to outlive the restamper.
 */
#include "orbitrax/engine/Restamper.h"

#include "orbitrax/engine/PlayResult.h"

namespace orbitrax {

namespace {

std::optional<CPcrStress> StressFor(const PlaySettings& s) {
    if (!s.stressOn) return std::nullopt;
    return CPcrStress(s.stress, s.stressSeed);
}

// A PES packet with one of these ids has no PTS/DTS fields after its header, so shifting would
// overwrite its data.
bool IsStreamIdWithoutTimestamps(uint8_t id) {
    // program stream map, padding, private 2, ECM, EMM, DSM-CC, H.222.1 type E, directory
    switch (id) {
        case 0xBC: case 0xBE: case 0xBF: case 0xF0: case 0xF1: case 0xF2: case 0xF8: case 0xFF:
            return true;
        default:
            return false;
    }
}

}  // namespace

CRestamper::CRestamper(const PlaySettings& settings, std::function<TimeInputs()> time)
    : m_s(settings),
      m_time(std::move(time)),
      m_pcr(settings.pcrBase * 300 + settings.pcrExt, StressFor(settings)),
      m_timeBase(TimeBase::For(settings.outputPacketSize, settings.timeBase)) {
    if (settings.stressOn) m_pcr.SetStressPid(settings.stress.pid);
}

void CRestamper::Start(uint16_t timeCounter) {
    m_timeTables.Start(m_s.timePacketMode, m_s.userStartSeconds, timeCounter);
}

int CRestamper::Restamp(std::span<uint8_t> p, int64_t packetIndex, bool firstPass) {
    if (p.size() < 188 || p[0] != 0x47) return kPlaySyncByteError;
    const int pid = ((p[1] & 0x1F) << 8) | p[2];
    const bool payload = (p[3] & 0x10) != 0;
    const bool adaptation = (p[3] & 0x20) != 0;

    if (firstPass) {
        // The first pass only records counters and leaves the packet as it is. If a PID ends that
        // pass on 9, its next payload packet gets 10; after 15 comes 0.
        m_cc[pid] = p[3] & 0x0F;
    } else if (pid != 0x1FFF) {
        // A packet without payload repeats the counter of the one before it (13818-1 2.4.3.3), so it
        // gets the continued value too; otherwise receivers see a break at every PCR-only packet.
        if (payload) m_cc[pid] = (m_cc[pid] + 1) & 0x0F;
        p[3] = static_cast<uint8_t>((p[3] & 0xF0) | m_cc[pid]);
    }

    std::size_t payloadStart = 4;
    if (adaptation) {
        const uint8_t length = p[4];
        // Seven bytes are the least that hold the flags byte and the six PCR bytes; 0x10 is the
        // PCR flag. Checking the length first keeps the flag from being read out of an empty
        // field.
        if (length != 0 && length >= 7 && (p[5] & 0x10)) m_pcr.PcrField(pid, &p[6]);
        // The length byte does not count itself: length 7 puts the payload at 12, and length 183
        // puts it at 188, which leaves none.
        payloadStart = 5u + length;
    }
    if (!(p[1] & 0x40) || !payload || payloadStart >= 188) return 0;

    const auto rest = p.subspan(payloadStart, 188 - payloadStart);
    // PES data is told from sections by its start code 00 00 01, whatever the PID.
    if (rest.size() >= 4 && rest[0] == 0 && rest[1] == 0 && rest[2] == 1) {
        if (!IsStreamIdWithoutTimestamps(rest[3])) ShiftTimestamps(p, pid, payloadStart, packetIndex);
        return 0;
    }
    if (pid == kTdtTotPid && m_s.tdtTotUpdate) {
        m_timeTables.RewriteTdtTotPacket(p.first(188), m_time());
    } else if (pid == kSttPid && m_s.sttUpdate) {
        // Other tables can share this PID, so the table id is checked before the time source is
        // called.
        const int at = SectionStart(p.first(188));
        if (at >= 0 && p[at] == kSttTableId) m_timeTables.RewriteSttPacket(p.first(188), m_time());
    }
    return 0;
}

void CRestamper::ShiftTimestamps(std::span<uint8_t> p, int pid, std::size_t payload, int64_t packetIndex) {
    // Timestamps move only for a PID tied to a PCR entry whose first PCR index is known; otherwise
    // they stay as they are.
    const uint16_t entry = m_s.entryOfPid[pid];
    if (entry == kNoPcrEntry || entry >= m_s.pcrPids.size()) return;
    const PlayPcrPid& first = m_s.pcrPids[entry];
    if (first.firstIndex < 0) return;
    PtsShift shift;
    shift.pcrBase = m_s.pcrBase;
    shift.timeBase = m_timeBase;
    shift.startPacket = m_s.firstPacketIndex;
    shift.firstPcrIndex = first.firstIndex;
    shift.firstPcrValue = first.firstValue;
    ShiftPesTimestamps(p.subspan(payload, 188 - payload), shift, packetIndex);
}

}  // namespace orbitrax
