#pragma once
// The IEEE 1394 option card's register layer (card 0x1556:0x555A): a link and PHY through which the
// instrument is an AV/C unit with one tape recorder/player subunit on the bus. It keeps the IEC 61883-1
// plug registers it presents (and the isochronous resource registers, for when it is the resource
// manager), answers the requests and AV/C commands of other nodes, lists the nodes with their vendor and
// model texts, and connects:
// - probe mode (1): it only listens, on the channel that one node (the source) sends to another (the
//   destination) on;
// - point-to-point mode (2): it makes its own connection with one node through the plug registers and
//   the resource manager, as listener (the data path's type has bit 0: record) or as talker (its value
//   is odd: play), either announcing itself to a tuner or plainly.
//
// Chip access: window 1 holds the link chip's registers; before and after each write the layer waits
// for the busy bit (window 0 offset 48 bit 3), at most 0x80000 polls. Window 0 holds the card's
// data-path control (0), status lamp (8), interrupt mask (12), acknowledge (16), pending flag (40 bit 0)
// and version word (44).
//
// Codes: 0 success, 1 bad argument, 2 value out of range, 3 conflicting arguments, 4 bad source or node,
// 5 bad destination or flag, 6 source equals destination, 7 connection failed, 8 bus not ready (no node
// id yet), 9 wrong mode, 11 the node is busy (playing or recording), 12 channel check failed, -1 failure,
// 999 card not open. Open returns the option card's open codes (-1, -3, -4), -5 (interrupt) or -6
// (event).
//
// LinkCard.cpp holds the chip, the packets, the requests of other nodes and the interrupt;
// LinkCardConnections.cpp the connections, the resource manager and the catalogue.
//
// Every operation and the interrupt handler hold one lock, and each operation masks the card's interrupt
// while it runs, so that the handler and an operation never use the chip at the same time. Requests that
// arrive while an operation waits for a response are answered on the way.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orbitrax/options/Ieee1394Protocol.h"
#include "orbitrax/options/LinkConfigRom.h"
#include "orbitrax/options/OptionCardAccess.h"
#include "platform/Event.h"

namespace orbitrax {

// The card's waits, in cycles of 125 µs, and how a cycle is waited for (tests make it instant).
struct LinkTimings {
    int busyPolls = 0x80000;
    int transmitWaitCycles = 500;
    int receiveWaitCycles = 2000;
    int probeTries = 10;
    int probeGapCycles = 100;
    std::function<void()> waitCycle;  // empty: sleep 125 µs
};

// The card's named events: "Opt5Reset" is set after every bus reset; the others are made and never set.
inline constexpr std::array<const char*, 7> kLinkEventNames = {
    "Opt5Reset",    "Opt5NoProbe",   "Opt5Interrupt", "Opt5VideoPlay",
    "Opt5VideoRec", "Opt5TunerPlay", "Opt5TunerRec"};

class LinkCard {
public:
    enum Code : int {
        kOk = 0,
        kBadArgument = 1,
        kOutOfRange = 2,
        kConflict = 3,
        kBadNode = 4,
        kBadDestination = 5,
        kSameNode = 6,
        kConnectFailed = 7,
        kNotReady = 8,
        kWrongMode = 9,
        kNodeBusy = 11,
        kChannelCheck = 12,
        kFailure = -1,
        kNotOpen = 999,
    };
    static constexpr int kProbeMode = 1, kPointToPointMode = 2;
    static constexpr int kSubModeTuner = 2, kSubModePlain = 4;
    enum class Connection { None = 0, Talking = 1, Listening = 2 };
    enum class Kind { None = 0, Probe = 1, TunerListen = 2, TunerTalk = 3, PlainListen = 4, PlainTalk = 5 };

    // `vendorId`: the maker's 24-bit id for the ROM, the GUID and the UNIT INFO answer.
    LinkCard(std::shared_ptr<CKivaDriver> driver, OptionBoard fitted, uint32_t vendorId,
             LinkTimings timings = {});
    ~LinkCard();
    LinkCard(const LinkCard&) = delete;
    LinkCard& operator=(const LinkCard&) = delete;

    int Open();
    void Close();
    bool IsOpen() const;

    // 1 probe or 2 point-to-point (anything else: 1); a change disconnects, rebuilds the ROM and resets
    // the bus.
    int SetMode(int mode);
    int Mode() const;
    // Type 1, 2 or 4 (where the stream comes from: the 1394 receive, the main board, the ASI input) and a
    // value 0 to 7 (where it goes: bit 0 the 1394 transmit); 1 for another type, 2 for a value above 7, 3
    // when type and value share a bit other than bit 1.
    int SetDataPath(int type, int value);
    void SetFlag192(bool on);  // 192-byte source packets with their headers (partial TS)
    void SetSecondFlag(bool on);
    void SetPacketSizeCode(int code);  // 2 = 204, 3 = 208, otherwise 188
    // The data-path control value the settings make (without the go bit).
    uint32_t DataPathControl() const;

    // Positions are 1-based in the catalogue without the own node.
    int ProbeConnect(int source, int destination);
    int PointToPointConnect(int node, int toTuner);
    int Disconnect();
    int BusReset();

    // Node count and the own node's position (its physical id); 8 before the first bus reset ended.
    int NodeCount(int& count, int& own);
    // Position 1 to count - 1; 1 for another position, 8 when not ready. The catalogue is read from the
    // nodes on first use after a bus reset.
    int CatalogEntry(int position, NodeCatalogEntry& out);
    NodeCatalogEntry OwnEntry() const;
    uint32_t Version() const;

    Connection ConnectionState() const;
    Kind ConnectionKind() const;
    // The connected node's position (probe: the source) and, in probe mode, the destination; -1 when
    // not connected.
    int ConnectedNode() const;
    int ProbeDestination() const;
    int Channel() const;  // -1 when not connected

    // The own CSR space as other nodes read it (offset from 0xFFFFF0000000; 0 outside it).
    uint32_t OwnRegister(uint32_t offset) const;

private:
    // A packet of the chip's FIFOs, as quadlets (IEEE 1394 asynchronous packet without its CRCs).
    struct Packet {
        std::vector<uint32_t> q;
        uint32_t Tcode() const { return q.empty() ? 0xF : (q[0] >> 4) & 0xF; }
        uint32_t Label() const { return q.empty() ? 0 : (q[0] >> 10) & 0x3F; }
        uint16_t Source() const { return q.size() < 2 ? 0 : static_cast<uint16_t>(q[1] >> 16); }
        uint32_t OffsetHigh() const { return q.size() < 2 ? 0 : q[1] & 0xFFFF; }
        uint32_t OffsetLow() const { return q.size() < 3 ? 0 : q[2]; }
        uint32_t Rcode() const { return q.size() < 2 ? 0xF : (q[1] >> 12) & 0xF; }
        uint32_t Length() const { return q.size() < 4 ? 0 : q[3] >> 16; }
        bool IsRequest() const {
            const uint32_t t = Tcode();
            return t == ieee1394::kTcWriteQuadlet || t == ieee1394::kTcWriteBlock ||
                   t == ieee1394::kTcReadQuadlet || t == ieee1394::kTcReadBlock ||
                   t == ieee1394::kTcLockRequest;
        }
        // Block data bytes (or the quadlet of a quadlet write).
        std::vector<uint8_t> Bytes() const;
        uint32_t Quadlet(std::size_t i) const { return i < q.size() ? q[i] : 0; }
    };
    struct Raised;
    // A public operation: the lock held and the card's interrupt masked (once, however deep).
    class Scope {
    public:
        explicit Scope(LinkCard& card);
        ~Scope();

    private:
        LinkCard& m_c;
        std::lock_guard<std::recursive_mutex> m_g;
    };

    // Chip access.
    void WaitNotBusy() const;
    void WriteChip(uint32_t offset, uint32_t value) const;
    uint32_t ReadChip(uint32_t offset) const { return m_card.Read32(1, offset); }
    void WriteCard(uint32_t offset, uint32_t value) const { m_card.Write32(0, offset, value); }
    uint32_t ReadCard(uint32_t offset) const { return m_card.Read32(0, offset); }
    void WaitCycle() const;
    void InitialiseChip();
    void PhyWrite(int reg, uint32_t data);
    uint32_t PhyRead(int reg);
    void InitialisePhy();
    void InitiateBusReset();
    void WriteDataPath();
    void OnInterrupt();

    // Packets.
    int SendPacket(std::vector<uint32_t> q);  // its acknowledge, or -1 when it was not sent
    std::optional<Packet> ReadPacket();
    int Transact(uint16_t destination, std::vector<uint32_t> request, Packet& response);
    void HandlePacket(const Packet& p);
    void HandleRequest(const Packet& p);
    void AnswerAvc(uint16_t from, const std::vector<uint8_t>& frame);
    void HandleBusReset(const Packet& selfIds);
    void DrainReceived();

    // Remote registers and frames.
    int ReadRemote(int phy, uint32_t offset, uint32_t& value);
    int LockRemote(int phy, uint32_t offset, uint32_t expected, uint32_t value, uint32_t& old);
    int ChangeRemotePcr(int phy, uint32_t offset, const std::function<uint32_t(uint32_t)>& change);
    int WriteFrame(int phy, uint32_t offset, const std::vector<uint8_t>& frame);
    int AskTransportState(int phy, uint8_t& mode);
    int IrmRead(uint32_t offset, uint32_t& value);
    int IrmCompareSwap(uint32_t offset, uint32_t expected, uint32_t value);
    int AllocateChannel(int& channel);
    void ReleaseChannel(int channel);
    void AllocateBandwidth();
    void ReleaseBandwidth();

    // Connections.
    int PhyOfPosition(int position) const;
    int SpeedTo(int phy) const;
    void StartReceive(int channel);
    void StartTransmit(int channel);
    void StopStreams();
    int Listen(int phy, bool toTuner);
    int TalkPlain(int phy);
    void DropInputFrom(int phy);
    void CycleSecondTick();
    int DisconnectLocked();
    void ResetState();
    void ResetCatalog();
    int FillCatalog();

    OptionCardAccess m_card;
    uint32_t m_vendorId;
    LinkTimings m_t;
    mutable std::recursive_mutex m_lock;
    int m_opDepth = 0;
    std::vector<std::shared_ptr<platform::Event>> m_events;

    int m_mode = kProbeMode;
    int m_subMode = kSubModePlain;
    int m_pathType = 4, m_pathValue = 2;
    bool m_flag192 = false, m_second = false;
    int m_packetSizeCode = 0;
    uint32_t m_lamp = 0;

    // The own node (from the node-id register and the self-IDs).
    bool m_ready = false;
    uint16_t m_nodeId = 0;
    int m_ownPhy = -1, m_nodeCount = 0, m_irm = -1;
    bool m_root = false;
    std::vector<int> m_speeds;            // per physical id
    std::vector<uint32_t> m_topologyMap;  // at 0x1000: header, generation, counts, self-IDs
    std::vector<uint32_t> m_speedMap;
    uint32_t m_generation = 0;

    // The connection.
    Connection m_connection = Connection::None;
    Kind m_kind = Kind::None;
    int m_node = -1, m_dest = -1, m_channel = -1;
    int m_nodePhy = -1;  // the connected node (probe: the source)
    uint32_t m_label = 0;
    struct Raised {
        bool ownIpcr = false, ownOpcr = false;
        int remoteOpcrPhy = -1, remoteOpcrPlug = -1;
        int remoteIpcrPhy = -1, remoteIpcrPlug = -1;
        int allocatedChannel = -1;
        bool bandwidth = false;
    } m_raised;

    // The registers presented to the bus.
    uint32_t m_ompr = 0xBFFFFF01, m_opcr = 0x8020BC92, m_impr = 0x80FFFF01, m_ipcr = 0x80200000;
    uint32_t m_bandwidth = 4915, m_channelsHi = 0, m_channelsLo = 0x40000000, m_broadcastChannel = 63;
    uint32_t m_busTime = 0;
    uint8_t m_power = 0x70;
    std::vector<uint32_t> m_rom;

    // FCP responses written to the own register, newest last (bounded).
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> m_fcpInbox;

    std::vector<NodeCatalogEntry> m_catalog;  // by physical id; empty until first used
};

}  // namespace orbitrax
