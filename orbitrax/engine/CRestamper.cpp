#include "orbitrax/engine/CRestamper.h"

#include "orbitrax/engine/PlayResult.h"
#include "ts/PacketView.h"
#include "ts/Pes.h"
#include "ts/Section.h"

namespace orbitrax {

namespace {

// With null insertion the file's packets keep the default rate and leave one per file packet at that
// rate: their time base counts file packets. Counting output packets would make PTS - PCR slide by the
// size difference (a 188-byte file played as 204 drifts 4.7 s per million packets).
uint32_t TimeBasePacketSize(const PlaySettings& s) { return s.insertion ? s.filePacketSize : s.outputPacketSize; }

std::optional<CPcrStress> StressFor(const PlaySettings& s) {
    if (!s.stressOn) return std::nullopt;
    return CPcrStress(s.stress, s.stressSeed);
}

}  // namespace

CRestamper::CRestamper(const PlaySettings& settings, std::function<TimeInputs()> time)
    : m_s(settings),
      m_time(std::move(time)),
      m_pcr(settings.pcrBase * 300 + settings.pcrExt, StressFor(settings)),
      m_timeBase(TimeBase::For(TimeBasePacketSize(settings), settings.timeBase)) {
    if (settings.stressOn) m_pcr.SetStressPid(settings.stress.pid);
}

void CRestamper::Start(uint16_t timeCounter, uint64_t hostTenths) {
    m_timeTables.SetTdtTotUtc(m_s.tdtTotUtc);
    m_timeTables.Start(m_s.timePacketMode, m_s.userStartSeconds, timeCounter, hostTenths);
}

int CRestamper::Restamp(std::span<uint8_t> p, int64_t packetIndex, bool firstPass) {
    if (p.size() < ts::kPacketSize) return kPlaySyncByteError;
    const ts::MutablePacketView packet(p);
    if (!packet.HasSync()) return kPlaySyncByteError;
    const uint16_t pid = packet.Pid();
    const bool payload = packet.HasPayload();

    if (firstPass) {
        m_cc[pid] = packet.ContinuityCounter();
    } else if (pid != ts::kNullPid) {
        // A packet without payload repeats the counter of the one before it (13818-1 2.4.3.3), so it
        // gets the continued value too; otherwise receivers see a break at every PCR-only packet.
        if (payload) m_cc[pid] = (m_cc[pid] + 1) & 0x0F;
        packet.SetContinuityCounter(m_cc[pid]);
    }

    if (packet.HasPcr()) m_pcr.PcrField(pid, packet.PcrField());
    const std::size_t payloadStart = packet.PayloadOffset();
    if (!packet.PayloadUnitStart() || !payload || payloadStart >= ts::kPacketSize) return 0;

    const auto rest = p.subspan(payloadStart, ts::kPacketSize - payloadStart);
    if (ts::IsPesStart(rest)) {
        if (ts::StreamIdCarriesTimestamps(rest[3])) ShiftTimestamps(p, pid, payloadStart, packetIndex);
        return 0;
    }
    const auto head = p.first(ts::kPacketSize);
    if (pid == kTdtTotPid && m_s.tdtTotUpdate) {
        m_timeTables.RewriteTdtTotPacket(head, m_time());
    } else if (pid == kSttPid && m_s.sttUpdate) {
        const int at = ts::SectionStart(head);
        if (at >= 0 && p[at] == kSttTableId) m_timeTables.RewriteSttPacket(head, m_time());
    }
    return 0;
}

void CRestamper::ShiftTimestamps(std::span<uint8_t> p, int pid, std::size_t payload, int64_t packetIndex) {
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
    ShiftPesTimestamps(p.subspan(payload, ts::kPacketSize - payload), shift, packetIndex);
}

}  // namespace orbitrax
