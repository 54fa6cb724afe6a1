#pragma once
// PSI/SI/PSIP table analysis: a discovery pass that enters the structure the PSI describes (PAT,
// PMTs, ATSC MGT, ARIB DCT) and a classification pass that counts every packet to an entry of a flat
// table whose parent indices make the tree. Sections follow ISO/IEC 13818-1 2.4.4, DVB SI
// ETSI EN 300 468, ARIB STD-B10 and ATSC A/65.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "orbitrax/analysis/AnalysisTypes.h"
#include "ts/PacketView.h"

namespace orbitrax::analysis {

class CTableAnalysis {
public:
    static constexpr int kCountLimit = 697;       // above this many entries nothing is counted
    static constexpr int kPassPackets = 60001;    // packets per pass
    static constexpr size_t kSectionBytes = 4098;

    CTableAnalysis();
    ~CTableAnalysis();

    // Clears everything and enters the root; iipPid >= 0 enters an IIP entry under ARIB.
    void BeginAnalysis(ts::StreamType standard, int iipPid = -1);
    // One packet unit of the file (its first 188 bytes are read; a shorter unit is passed over).
    void DiscoverPacket(std::span<const uint8_t> unit, int64_t index);
    bool DiscoveryComplete() const;
    // Between the passes: pending sections of the discovery pass are not continued.
    void DropPendingSections();
    void ClassifyPacket(std::span<const uint8_t> unit, int64_t index);
    void EndAnalysis();

    ts::StreamType Standard() const { return m_standard; }
    const std::vector<StreamEntry>& Entries() const { return m_entries; }
    const std::vector<ProgramRecord>& Programs() const { return m_programs; }
    bool HaveProgramList() const { return m_haveProgramList; }
    int TransportStreamId() const { return m_tsId; }
    int NitPid() const { return m_nitPid; }
    // Set by a PAT version change in the classification pass; the live monitor restarts on it.
    bool RestartRequested() const { return m_restart; }
    void ClearRestartRequest() { m_restart = false; }

    // PCR-derived rate in Mbit/s for units of packetSize bytes, -1 when not measurable.
    double PcrRate(uint16_t packetSize) const;

private:
    struct Pending;
    struct AtscTable {
        uint16_t pid;
        uint16_t type;
        uint32_t tableType;
    };
    struct Request {
        uint16_t pid = 0;
        uint16_t type = 0;
        uint8_t tableId = 255;
        uint8_t version = 255;
        int16_t id = -1;
        int16_t parent = 0;
        uint32_t scrambling = 0;
        uint32_t extra = 0;
        bool countPacket = true;
        bool countSection = false;
    };
    // What reassembly hands on: the section bytes in hand (possibly partial in the classification pass).
    struct Section {
        uint16_t pid;
        uint8_t tableId;
        bool countPacket;
        bool countSection;
        const uint8_t* data;
        size_t size;
    };
    enum class Pass { Discovery, Classification };
    enum class SectionRule : uint8_t {
        Pat, Cat, Tsdt, Pmt, Nit, DataSect, Ecm, Emm, AtscBase, AtscPsip, Pit, DvbSi, AribFixed, Dlt,
        LitErtItt, Mgt, Dct, PmtReader,
    };

    // Discovery
    void ReadPat(const Section& s);
    void ReadPmt(const Section& s);
    void ReadMgt(const Section& s);
    void ReadDct(const Section& s);
    void EnterProgram(ProgramRecord& p);
    void TakePcrSample(ts::PacketView packet, int64_t index);

    // Reassembly (both passes)
    void Sections(Pass pass, ts::PacketView packet, size_t offset, SectionRule rule, uint32_t scrambling = 0,
                  uint32_t ruleArg = 0);
    void Deliver(Pass pass, SectionRule rule, const Section& s, uint32_t scrambling, uint32_t ruleArg);
    void ClassifyDeferredStart(Pending& pd, SectionRule rule, uint32_t scrambling, uint32_t ruleArg);
    Pending* PendingFor(uint16_t pid);
    Pending* NewPending(uint16_t pid);
    void DropPending(uint16_t pid);

    // Classification
    void Dispatch(ts::PacketView packet, size_t offset);
    void SiDispatch(ts::PacketView packet, size_t offset);
    void AribDispatch(ts::PacketView packet, size_t offset);
    void AtscDispatch(ts::PacketView packet, size_t offset);
    void ClassifySection(SectionRule rule, const Section& s, uint32_t scrambling, uint32_t ruleArg);
    void CountPes(uint16_t type, ts::PacketView packet, int16_t parent, uint8_t tableId = 255);
    void CountSimple(uint16_t pid, uint16_t type, int16_t parent = 0, uint32_t scrambling = 0);
    void CountUnused(uint16_t pid, uint32_t scrambling);
    void Count(const Request& r);
    bool Matches(StreamEntry& e, const Request& r, bool* counted, bool* endWalk);

    // Table
    int Enter(uint16_t pid, uint16_t type, uint8_t tableId, uint8_t version, int16_t id, int16_t parent,
              uint32_t extra = 0);
    int Append(const StreamEntry& e);
    bool HasType(uint16_t pid, uint16_t type) const;

    ts::StreamType m_standard = ts::StreamType::Mpeg2;
    std::vector<StreamEntry> m_entries;
    std::vector<uint16_t> m_pidIndex;   // first entry of each PID, 0 = none
    std::vector<uint16_t> m_pidTail;    // last entry of each PID, for appending
    std::vector<ProgramRecord> m_programs;
    bool m_haveProgramList = false;
    std::vector<uint8_t> m_pmtPidUnread;  // per PID: some program's PMT on it is not read yet
    std::vector<uint8_t> m_pcrPid;        // per PID: some program takes its PCR from it
    std::vector<AtscTable> m_atscTables;
    std::vector<int16_t> m_atscByPid;    // per PID: first ATSC table record, -1 none
    std::vector<std::unique_ptr<Pending>> m_pendingPool;
    std::vector<int16_t> m_pendingSlot;  // per PID: index into the pool, -1 none
    std::vector<int16_t> m_freeSlots;
    int m_tsId = -1;
    int m_nitPid = -1;
    int m_patIndex = 0;
    int m_mgtIndex = 0;
    int m_dctIndex = 0;
    bool m_mgtRead = false;
    bool m_dctRead = false;
    bool m_restart = false;
    int64_t m_lastDiscoveryIndex = -1;
    // Table ids of sections begun in the current packet (the packet is counted once per table id).
    std::array<uint8_t, 64> m_packetTableIds{};
    int m_packetTableIdCount = 0;
};

}  // namespace orbitrax::analysis
