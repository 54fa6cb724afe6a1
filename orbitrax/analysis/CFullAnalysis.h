#pragma once
// The whole-file check behind `--full`: one pass over every packet unit at disk speed, counting per PID
// the packets, the continuity errors (ISO/IEC 13818-1 2.4.3.3), the transport errors and the scrambled
// packets, and measuring each PCR PID's accuracy and interval (ETSI TR 101 290 5.2.2: PCR_ac within
// +-500 ns, PCR repetition within 40 ms).
//
// Continuity: the counter steps by one on each packet with payload; a packet without payload, a packet
// with the discontinuity_indicator and the null PID are not checked; one duplicate of a packet is
// allowed (the counter repeats once), a second is an error. A packet with transport_error_indicator is
// counted as such and left out of the continuity check, since its header cannot be trusted.
//
// PCR accuracy: per continuous run of a PID (PcrRuns.h), each PCR against the straight line fitted
// through the run's PCRs over their byte positions (least squares: the run's own rate); the residual is
// the accuracy. The PCR interval is the arrival time between PCRs of a PID, from the byte distance at
// the stream's rate.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orbitrax::analysis {

struct FullPidResult {
    uint16_t pid = 0;
    uint64_t packets = 0;
    std::optional<double> bitrateBps;       // the PID's share of the stream's rate
    uint64_t continuityErrors = 0;
    uint64_t transportErrors = 0;
    uint64_t scrambledPackets = 0;
    // PCR PIDs only:
    uint64_t pcrCount = 0;
    std::optional<double> pcrAccuracyMaxNs;
    std::optional<double> pcrAccuracyRmsNs;
    std::optional<double> pcrIntervalMaxMs;
};

struct FullResult {
    uint64_t bytes = 0;          // read from the start offset
    uint64_t packets = 0;        // whole units
    uint64_t syncLosses = 0;     // units without the sync byte (not counted to any PID)
    std::optional<double> rateBps;  // from the continuous PCR runs of the first PCR PID seen
    std::vector<FullPidResult> pids;  // by PID, only PIDs that occurred
};

class CFullAnalysis {
public:
    // unitSize is 188, 192, 204 or 208; the first 188 bytes of each unit are the TS packet.
    explicit CFullAnalysis(uint16_t unitSize);
    ~CFullAnalysis();
    CFullAnalysis(const CFullAnalysis&) = delete;
    CFullAnalysis& operator=(const CFullAnalysis&) = delete;

    // The stream from its first whole unit on, in chunks of any size.
    void Feed(std::span<const uint8_t> bytes);
    // Ends the pass (a partial unit at the end is left out) and computes the results.
    FullResult Finish();

private:
    struct PidState;
    struct PcrSample {
        int64_t position;  // byte offset of the unit
        uint64_t pcr;
        bool discontinuity;
    };
    void Unit(const uint8_t* unit, int64_t position);

    uint16_t m_unitSize;
    std::vector<PidState> m_pids;
    std::vector<std::vector<PcrSample>> m_pcr;  // per PID, only where PCRs occur
    std::vector<uint8_t> m_carry;
    int64_t m_position = 0;
    uint64_t m_bytes = 0;
    uint64_t m_syncLosses = 0;
    int m_firstPcrPid = -1;
};

}  // namespace orbitrax::analysis
