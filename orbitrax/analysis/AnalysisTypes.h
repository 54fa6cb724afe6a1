#pragma once
// Records shared by the probe, the table analysis and their readers (document, play engine, command line).

#include <array>
#include <cstdint>
#include <vector>

#include "ts/StreamType.h"

namespace orbitrax::analysis {

struct AnalysisSummary {
    ts::StreamType format = ts::StreamType::Mpeg2;
    uint16_t packetSize = 188;
    int32_t startOffset = 0;
    double rate = 27.0;  // Mbit/s; -1 when it could not be measured
    uint32_t packetCount = 0;
};

struct IsdbtLayer {
    uint8_t modulation = 0;     // 3 bits
    uint8_t codingRate = 0;     // 3 bits
    uint8_t interleaving = 0;   // 3 bits
    uint8_t segments = 0;       // 4 bits
};

struct IsdbtConfiguration {
    uint8_t mode = 0;           // 1, 2, 3
    uint8_t guardInterval = 0;  // 0 = 1/32, 1 = 1/16, 2 = 1/8, 3 = 1/4
    uint8_t partialReception = 0;
    std::array<IsdbtLayer, 3> layers{};  // A, B, C
};

struct IsdbtInfo {
    uint8_t tmccIdentifier = 0;  // 3 = digital sound broadcasting
    uint8_t emergencyAlarm = 0;
    IsdbtConfiguration current;
    IsdbtConfiguration next;
    int32_t iipPid = -1;
    uint32_t frameLength = 0;      // packets per OFDM frame
    uint32_t firstFrameHead = 0;   // unit index of the first frame-head packet
};

constexpr uint8_t kNoModulation = 15;

struct TsSlotRecord {
    uint16_t tsId = 0;
    uint16_t slotCount = 0;
    uint8_t firstModulation = kNoModulation;
    uint16_t firstSlots = 0;
    uint8_t secondModulation = kNoModulation;
    uint16_t secondSlots = 0;
    bool operator==(const TsSlotRecord&) const = default;
};

struct TransmissionModeSlot {
    uint8_t mode = 0;   // 4 bits
    uint8_t slots = 0;  // 6 bits
    bool operator==(const TransmissionModeSlot&) const = default;
};

struct TmccSummary {
    uint8_t changeOrder = 0;
    std::array<TransmissionModeSlot, 4> modeSlots{};
    std::array<uint8_t, 48> slotTs{};      // relative TS number of each slot
    std::array<uint16_t, 8> tsIds{};       // TS id of each relative TS number
    uint8_t control4 = 0;                  // transmission/reception control, upper four bits
    uint8_t control1 = 0;                  // and the bit after them
    std::array<uint8_t, 7> extension{};
    int numberOfTs = 0;
    std::array<TsSlotRecord, 8> ts{};
    bool operator==(const TmccSummary&) const = default;
};

// Entry type codes of the analysis table.
namespace EntryType {
constexpr uint16_t PAT = 0, CAT = 1, PMT = 2, NIT = 3, TSDT = 4, VIDEO = 5, AUDIO = 6, AUDIO_AAC = 7,
                   DATA = 8, DATA_SECT = 9, DSM_CC = 10, PCR = 11, ECM_SECT = 12, ECM_PES = 13,
                   EMM_SECT = 14, EMM_PES = 15, PRI = 16;
constexpr uint16_t SDT = 1001, BAT = 1002, EIT = 1003, RST = 1004, TDT = 1005, ST = 1006, TOT = 1007,
                   DIT = 1008, SIT = 1009;
constexpr uint16_t MGT = 2001, TVCT = 2002, CVCT = 2003, RRT = 2004, ATSC_EIT = 2005, CETT = 2006,
                   EETT = 2007, STT = 2008, PIT = 2009, AUDIO_AC3 = 2010;
constexpr uint16_t LIT = 3001, ERT = 3002, ITT = 3003, PCAT = 3004, DCT = 3005, DLT = 3006, SDTT = 3007,
                   BIT = 3008, NBIT = 3009, LDT = 3010, IIP = 3011;
constexpr uint16_t GHOST = 10000, ADFERR = 10001, GARBAGE = 10002, NULL_PACKET = 10003, ROOT = 10004;
}  // namespace EntryType

struct StreamEntry {
    int32_t packets = 0;
    uint16_t pid = 0;
    int16_t id = -1;          // program number of a PMT entry
    uint16_t type = 0;
    uint8_t version = 255;
    uint8_t tableId = 255;
    uint32_t scrambling = 0;
    uint32_t consistent = 1;
    uint16_t index = 0;
    int16_t parent = 0;
    int32_t sections = 0;
    uint32_t extra = 0;       // tells ATSC tables apart
    uint16_t next = 0;        // next entry of the same PID, 0 = none
};

constexpr int kMaxCaPids = 16;

struct EsRecord {
    uint16_t pid = 0;
    uint8_t streamType = 0;
    int caCount = 0;
    std::array<uint16_t, kMaxCaPids> caPids{};
};

struct ProgramRecord {
    uint16_t pmtPid = 0;
    uint16_t programNumber = 0;
    int caCount = 0;
    std::array<uint16_t, kMaxCaPids> caPids{};
    uint8_t pmtVersion = 255;  // 255 until the PMT has been read
    std::vector<EsRecord> streams;
    int32_t pcrPid = -1;       // 0x1FFF when the program has none
    double firstPcr = -1.0;    // 27 MHz units
    int64_t firstPcrIndex = -1;
    double lastPcr = -1.0;
    int64_t lastPcrIndex = -1;
    bool pcrOnEs = false;
    bool entered = false;
};

}  // namespace orbitrax::analysis
