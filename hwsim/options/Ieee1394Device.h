#pragma once
// A simulated device on the 1394 bus: a D-VHS deck, a set-top box, a hub. It has a configuration ROM
// with its vendor and model texts (or a minimal ROM), the plug control registers of IEC 61883-1 (oMPR,
// oPCR[n], iMPR, iPCR[n]), and, when it contends for it and wins, the isochronous resource manager's
// registers (BANDWIDTH_AVAILABLE, CHANNELS_AVAILABLE_HI and _LO). An AV/C device answers the AV/C
// TRANSPORT STATE status command of its tape or tuner subunit (others NOT IMPLEMENTED) and keeps every
// frame written to its FCP response register.
//
// Its plugs make its streams: an input plug connected on channel c listens to c (and counts the source
// packets it takes); an output plug connected on c sends whatever Talk() hands it on c, as IEC 61883-4
// source packets. A tuner connects itself to the instrument when the instrument announces PLAY FORWARD
// (STABLE): it allocates a channel at the IRM, raises the instrument's oPCR with it (read, then
// compare-swap) and its own iPCR; a CHANGED WIND STOP from the instrument ends that connection.
//
// Tests send AV/C commands and reads of their own from a device to another node (the instrument), and
// take the responses as they come.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "hwsim/options/Iec61883.h"
#include "hwsim/options/Ieee1394Bus.h"

namespace hwsim {

struct Ieee1394DeviceSpec {
    enum class Kind { Tape, Tuner, Other };
    enum class ModelText { RootModelId, UnitDirectory };  // where the ROM keeps the model text

    std::string vendor;
    std::string model;
    uint32_t vendorId = 0;
    uint32_t guidLow = 0;
    Kind kind = Kind::Other;
    ModelText modelText = ModelText::RootModelId;
    bool minimalRom = false;
    bool contender = false;
    int speed = 2;
    int outputPlugs = 1;
    int inputPlugs = 1;
};

class Ieee1394Device : public Ieee1394Node {
public:
    static constexpr uint32_t kBandwidthAvailable = 4915;
    enum class Transport { Stopped, Playing, Recording };

    Ieee1394Device(Ieee1394Bus& bus, Ieee1394DeviceSpec spec);

    // Ieee1394Node
    PhyState Phy() const override;
    uint32_t OnRequest(const ieee1394::AsyncPacket& request) override;
    void OnResponse(const ieee1394::AsyncPacket& response) override;
    void OnBusReset(int phy, int nodes, int irm, const std::vector<uint32_t>& selfIds) override;
    bool ListensOn(int channel) const override;
    void OnIso(int channel, const uint8_t* payload, std::size_t size) override;

    const Ieee1394DeviceSpec& Spec() const { return m_spec; }
    std::vector<uint32_t> Rom() const { return m_rom; }
    int PhyId() const { return m_phy; }

    // Plugs, and the IRM registers when this device is the IRM (the bus lock is taken).
    uint32_t Opcr(int plug) const;
    uint32_t Ipcr(int plug) const;
    void SetOpcr(int plug, uint32_t value);
    void SetIpcr(int plug, uint32_t value);
    uint32_t Bandwidth() const;
    uint64_t ChannelsAvailable() const;  // HI in the upper 32 bits
    // Takes channel c off CHANNELS_AVAILABLE (as another node's allocation would).
    void TakeChannel(int channel);
    void SetTransport(Transport t);

    // What reached it.
    std::vector<std::vector<uint8_t>> FcpResponses() const;  // frames written to its FCP response register
    uint64_t SourcePacketsReceived() const;
    std::vector<uint8_t> TsReceived() const;  // the TS packets of what it listened to (bounded, newest kept)

    // Sends the TS bytes on every connected output plug's channel (whole packets; the rest waits).
    void Talk(const uint8_t* data, std::size_t size, uint32_t cycleTime);
    bool Talking() const;

    // Requests of its own to another node (tests): the acknowledge; responses queue up.
    uint32_t SendAvcCommand(int toPhy, const std::vector<uint8_t>& frame);
    uint32_t ReadQuadlet(int toPhy, uint64_t offset);
    uint32_t LockQuadlet(int toPhy, uint64_t offset, uint32_t expected, uint32_t value);
    std::optional<ieee1394::AsyncPacket> TakeResponse();

private:
    uint32_t ReadRegister(uint64_t offset, bool& ok) const;
    bool WriteRegister(uint64_t offset, uint32_t value);
    void OnFcpCommand(const ieee1394::AsyncPacket& request);
    void OnFcpResponse(uint16_t from, const std::vector<uint8_t>& frame);
    uint32_t NextLabel() { return m_label++ & 0x3F; }
    void BuildRom();
    // The tuner's own connection to the instrument's output plug.
    void StartSelfConnect(uint16_t instrument);
    void SelfConnectStep(const ieee1394::AsyncPacket& response);
    int AllocateChannel();
    void ReleaseChannel(int channel);

    Ieee1394Bus& m_bus;
    Ieee1394DeviceSpec m_spec;
    std::vector<uint32_t> m_rom;
    int m_phy = -1;
    int m_irm = -1;
    uint32_t m_ompr, m_impr;
    std::vector<uint32_t> m_opcr, m_ipcr;
    uint32_t m_bandwidth = kBandwidthAvailable;
    uint32_t m_channelsHi = 0xFFFFFFFFu, m_channelsLo = 0xFFFFFFFFu;
    Transport m_transport = Transport::Stopped;
    std::vector<std::vector<uint8_t>> m_fcpResponses;
    std::deque<ieee1394::AsyncPacket> m_responses;
    uint32_t m_label = 0;
    ieee1394::CipListener m_listener;
    std::vector<uint8_t> m_ts;
    ieee1394::UnitCutter m_cutter;
    uint8_t m_dbc = 0;

    struct SelfConnect {
        enum class Step { None, Read, Lock } step = Step::None;
        uint16_t instrument = 0;
        uint32_t label = 0;
        uint32_t expected = 0;
        int channel = -1;
        int tries = 0;
        bool connected = false;
    } m_self;
};

}  // namespace hwsim
