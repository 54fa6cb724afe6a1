/*
 * Cuts a byte stream into fixed-size units, checks each one and turns the counts into per-PID
 * results. Feed does the cutting and passes whole units to Unit, which updates the state of the
 * unit's PID and stores PCR samples with their byte positions. Rates and PCR accuracy need the
 * complete stream, so they are worked out in Finish, after the last Feed. Memory therefore grows
 * with the number of PCRs, not with the size of the stream.
 */
#include "orbitrax/analysis/CFullAnalysis.h"

#include <algorithm>
#include <cmath>

#include "orbitrax/analysis/PcrRuns.h"
#include "ts/PacketView.h"

namespace orbitrax::analysis {

namespace {

// One tick of the 27 MHz clock is about 37.04 ns.
constexpr double kNsPerTick = 1000.0 / 27.0;

// Collects the residuals of all runs of one PID, each run measured against its own line.
struct Accuracy {
    double maxTicks = 0;
    double sumSquares = 0;
    uint64_t count = 0;
};

}  // namespace

struct CFullAnalysis::PidState {
    uint64_t packets = 0;
    uint64_t continuityErrors = 0;
    uint64_t transportErrors = 0;
    uint64_t scrambled = 0;
    int8_t lastCc = -1;      // -1 before the first packet with payload
    bool repeated = false;   // the last packet with payload repeated the counter
};

// Smaller sizes are raised to 188 because Unit reads that many bytes from every unit. Both vectors
// have a slot for every PID, so Unit can index them directly.
CFullAnalysis::CFullAnalysis(uint16_t unitSize)
    : m_unitSize(unitSize < ts::kPacketSize ? uint16_t(ts::kPacketSize) : unitSize),
      m_pids(ts::kPidCount),
      m_pcr(ts::kPidCount) {}

// Defined here because PidState, the element type of m_pids, is complete only in this file.
CFullAnalysis::~CFullAnalysis() = default;

void CFullAnalysis::Feed(std::span<const uint8_t> bytes) {
    m_bytes += bytes.size();
    // m_carry holds less than one unit between calls. With 188-byte units a chunk of 262144 bytes
    // leaves 72 over, and the next call first takes 116 to complete that unit.
    if (!m_carry.empty()) {
        const size_t take = std::min(bytes.size(), size_t(m_unitSize) - m_carry.size());
        m_carry.insert(m_carry.end(), bytes.begin(), bytes.begin() + ptrdiff_t(take));
        bytes = bytes.subspan(take);
        if (m_carry.size() < m_unitSize) return;
        Unit(m_carry.data(), m_position);
        m_position += m_unitSize;
        m_carry.clear();
    }
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left >= m_unitSize) {
        Unit(p, m_position);
        p += m_unitSize;
        left -= m_unitSize;
        m_position += m_unitSize;
    }
    m_carry.assign(p, p + left);
}

void CFullAnalysis::Unit(const uint8_t* unit, int64_t position) {
    const ts::PacketView packet(std::span<const uint8_t>(unit, ts::kPacketSize));
    if (!packet.HasSync()) {
        // The unit still advances the position, so it counts in the total packets but belongs to
        // no PID.
        ++m_syncLosses;
        return;
    }
    const uint16_t pid = packet.Pid();
    PidState& s = m_pids[pid];
    ++s.packets;
    if (packet.Scrambling() != 0) ++s.scrambled;
    if (packet.TransportError()) {
        ++s.transportErrors;
        // Returning here keeps the PCR samples and the counter state of the PID as they were.
        return;
    }
    const bool discontinuity = packet.Discontinuity();
    // Comes before the payload test, since a packet with only an adaptation field can carry a PCR.
    if (packet.HasPcr()) {
        if (m_firstPcrPid < 0) m_firstPcrPid = pid;
        m_pcr[pid].push_back(PcrSample{position, packet.Pcr(), discontinuity});
    }
    if (pid == ts::kNullPid || !packet.HasPayload()) return;
    const int8_t cc = int8_t(packet.ContinuityCounter());
    if (s.lastCc >= 0 && !discontinuity) {
        // For counters 3, 4, 4, 4, 5 the second 4 sets `repeated`, the third counts one error, and
        // 5 is in order again.
        if (cc == s.lastCc) {
            if (s.repeated) ++s.continuityErrors;  // a second duplicate
            s.repeated = true;
        } else {
            // The mask makes 0 the successor of 15. A jump counts as one error however many
            // packets are missing.
            if (cc != ((s.lastCc + 1) & 15)) ++s.continuityErrors;
            s.repeated = false;
        }
    } else {
        s.repeated = false;
    }
    s.lastCc = cc;
}

FullResult CFullAnalysis::Finish() {
    FullResult r;
    r.bytes = m_bytes;
    r.packets = uint64_t(m_position) / m_unitSize;
    r.syncLosses = m_syncLosses;
    m_carry.clear();
    if (m_firstPcrPid >= 0) {
        PcrRunRate runs;
        for (const PcrSample& p : m_pcr[size_t(m_firstPcrPid)]) runs.Add(p.position, p.pcr, p.discontinuity);
        if (runs.Ticks() > 0) r.rateBps = runs.RateMbps(1) * 1e6;  // positions are bytes
    }
    // Units without sync belong to no PID, so leaving them out makes the PID bitrates add up to
    // the stream's rate. At 30 Mbit/s, 250 of 1000 counted packets give 7.5 Mbit/s.
    const uint64_t counted = r.packets - r.syncLosses;
    for (size_t pid = 0; pid < m_pids.size(); ++pid) {
        const PidState& s = m_pids[pid];
        if (s.packets == 0) continue;
        FullPidResult p;
        p.pid = uint16_t(pid);
        p.packets = s.packets;
        p.continuityErrors = s.continuityErrors;
        p.transportErrors = s.transportErrors;
        p.scrambledPackets = s.scrambled;
        if (r.rateBps && counted > 0) p.bitrateBps = *r.rateBps * double(s.packets) / double(counted);

        const std::vector<PcrSample>& samples = m_pcr[pid];
        p.pcrCount = samples.size();
        if (!samples.empty()) {
            // Split into runs; fit each run's PCRs over byte positions, and take the residuals.
            Accuracy acc;
            double maxGap = 0;
            size_t begin = 0;
            // Runs one step past the last sample so that the final run is closed by the same code
            // as the others.
            for (size_t i = 1; i <= samples.size(); ++i) {
                if (i < samples.size()) {
                    // Taken before the run test, so a gap that ends a run counts towards the
                    // longest interval too.
                    maxGap = std::max(maxGap, double(samples[i].position - samples[i - 1].position));
                    if (ContinuesPcrRun(samples[i - 1].pcr, samples[i].pcr, samples[i].discontinuity)) continue;
                }
                const size_t n = i - begin;
                // A lone PCR has no line to be measured against; two lie exactly on theirs and add
                // zero residuals.
                if (n >= 2) {
                    // Centred sums over the run: x bytes from the run's start, y ticks advanced.
                    std::vector<double> y(n);
                    double meanX = 0, meanY = 0;
                    for (size_t k = 0; k < n; ++k) {
                        y[k] = k == 0 ? 0.0
                                      : y[k - 1] + double(PcrAdvance(samples[begin + k - 1].pcr,
                                                                     samples[begin + k].pcr));
                        meanX += double(samples[begin + k].position - samples[begin].position);
                        meanY += y[k];
                    }
                    meanX /= double(n);
                    meanY /= double(n);
                    double sxx = 0, sxy = 0;
                    for (size_t k = 0; k < n; ++k) {
                        const double dx = double(samples[begin + k].position - samples[begin].position) - meanX;
                        sxx += dx * dx;
                        sxy += dx * (y[k] - meanY);
                    }
                    // Ticks per byte. For x = 0, 1000, 2000 and y = 0, 100, 230 the slope is
                    // 230000 / 2000000 = 0.115 and the residuals are 5, -10 and 5 ticks: a maximum
                    // of about 370 ns and an RMS of about 262 ns.
                    const double slope = sxx > 0 ? sxy / sxx : 0;
                    for (size_t k = 0; k < n; ++k) {
                        const double dx = double(samples[begin + k].position - samples[begin].position) - meanX;
                        const double e = y[k] - meanY - slope * dx;
                        acc.maxTicks = std::max(acc.maxTicks, std::fabs(e));
                        acc.sumSquares += e * e;
                        ++acc.count;
                    }
                }
                begin = i;
            }
            if (acc.count > 0) {
                p.pcrAccuracyMaxNs = acc.maxTicks * kNsPerTick;
                p.pcrAccuracyRmsNs = std::sqrt(acc.sumSquares / double(acc.count)) * kNsPerTick;
            }
            // Bytes to milliseconds: a gap of 150400 bytes at 30 Mbit/s is about 40.1 ms.
            if (r.rateBps && samples.size() >= 2) p.pcrIntervalMaxMs = maxGap * 8.0 / *r.rateBps * 1e3;
        }
        r.pids.push_back(p);
    }
    return r;
}

}  // namespace orbitrax::analysis
