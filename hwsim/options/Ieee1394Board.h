#pragma once
// The simulated IEEE 1394 option board (type 5, device 0x555A): a 1394 link and PHY on the PCI bus, and
// the 1394 bus behind it with a few devices (a D-VHS deck, a hub with a minimal configuration ROM, a
// set-top box that is the isochronous resource manager; tests put their own).
//
// Address space 0, the card:
//    0  data-path control: bit 0 go (written after the value), bit 1 the second flag, bit 2 192-byte
//       units (source packet headers pass with the TS), bits 3 and 7 the main board's record input is
//       the 1394 receive, bit 4 it is the ASI input, bit 5 and bit 6 the transmitter is not fed by the
//       main board's play output (bit 6 alone: by the ASI input, which this board does not model)
//    8  status lamp;  12 interrupt mask (0 masks, 1 unmasks);  16 acknowledge (1 the chip's summary,
//       2 done: a still pending card interrupts again);  40 bit 0 interrupt pending;  44 version word
//       (low 16 bits hardware, high 16 bits code);  48 bit 3 busy (for two reads after a chip write)
// Address space 1, the link chip (byte offsets):
//    0  chip id;  4 bus options;  8 node id (valid 31, node count 29-24, root 23, IRM id 21-16, bus id
//       15-6, node number 5-0);  12 cycle timer (IEEE 1394 CYCLE_TIME: seconds 31-25, count 24-12,
//       offset 11-0)
//   20  interrupt summary (read): bit 0 link events, bit 1 cycle events, bit 2 GPIO events pending
//   24  context events (write 1 to clear): bit 0 receive buffer overflow
//   64  cycle control;  68 cycle events (write 1 to clear): bit 6 a new cycle second;  72 their enable
//   84  PHY access: write bit 30 | register << 8 | data; read request bit 31 | register << 8, then a read
//       gives bit 31 done and the data in bits 23-16. PHY register 0 phy id << 2, 1 bit 6 initiate bus
//       reset and the gap count, 4 bit 7 link active and bit 6 contender
//  128  isochronous transmit: bit 31 run, bits 17-16 speed, bits 5-0 channel;  132 packet size (188, 204,
//       208: the TS packets taken from the main board);  136 sync byte
//  192  isochronous receive: bit 31 run, bits 5-0 channel
//  200  GPIO events (write 1 to clear): bit 0 the lamp timer (once a second);  204 their enable
//  576  asynchronous receive control;  832 link control
//  840  link events (write 1 to clear): bit 22 self-IDs received, 21 a request, 20 a response; 880 enable
// 0xA00 asynchronous transmit FIFO (quadlets of one packet; the link puts its own source id in);
// 0xA04 write 1: send it;  0xA08 bit 31 done, bits 4-0 its acknowledge (0x10: nobody acknowledged)
// 0xA10 quadlets of the packet at the head of the receive FIFO (0 empty);  0xA14 its next quadlet. A bus
//       reset empties the FIFO and leaves one packet of tcode 0xE: (quadlets << 16) | 0xE0, then each
//       node's self-ID quadlet and its inverse.
//
// Isochronous data: the play port's tap hands the played bytes to TransmitPlayed, which sends them as
// IEC 61883-4 source packets on the transmit channel while the transmitter runs from the main board;
// the record port's tap feeds the devices' output plugs (FeedTalkers) and takes what the receive channel
// brought (TakeReceived) while the record input is the 1394 receive.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "hwsim/OptionBoard.h"
#include "hwsim/options/Iec61883.h"
#include "hwsim/options/Ieee1394Bus.h"
#include "hwsim/options/Ieee1394Device.h"

namespace hwsim {

class Ieee1394Board : public OptionBoard, public Ieee1394Node {
public:
    static constexpr int kType = 5;
    // Window 0.
    static constexpr uint32_t kDataPath = 0, kLamp = 8, kMask = 12, kAck = 16, kPending = 40, kVersion = 44,
                              kBusy = 48;
    // Window 1.
    static constexpr uint32_t kChipId = 0, kNodeIdRegister = 8, kCycleTimer = 12, kSummary = 20,
                              kContextEvents = 24, kCycleEvents = 68, kCycleEnable = 72, kPhyAccess = 84,
                              kTxControl = 128, kTxPacketSize = 132, kTxSync = 136, kRxControl = 192,
                              kGpioEvents = 200, kGpioEnable = 204, kLinkEvents = 840, kLinkEnable = 880,
                              kTxFifo = 0xA00, kTxGo = 0xA04, kTxStatus = 0xA08, kRxSize = 0xA10,
                              kRxData = 0xA14;
    static constexpr uint32_t kEvSelfIds = 1u << 22, kEvRequest = 1u << 21, kEvResponse = 1u << 20;
    static constexpr uint32_t kEvCycleSecond = 1u << 6, kEvLamp = 1u;
    static constexpr uint32_t kChipIdValue = 0x13940001;
    static constexpr std::size_t kReceiveLimit = 8u << 20;

    // With the default devices on its bus, after the power-up reset.
    Ieee1394Board(uint32_t hardwareVersion, uint32_t codeVersion);
    ~Ieee1394Board() override;

    uint32_t Read32(int space, uint32_t offset) override;
    void Write32(int space, uint32_t offset, uint32_t value) override;
    std::vector<uint64_t> SpaceSizes() const override { return {128, 4096}; }
    bool HasInterrupt() const override { return true; }
    void Advance(uint64_t ns) override;
    void StartRealTime() override;
    void StopRealTime() override;

    // Ieee1394Node
    PhyState Phy() const override;
    uint32_t OnRequest(const ieee1394::AsyncPacket& request) override;
    void OnResponse(const ieee1394::AsyncPacket& response) override;
    void OnBusReset(int phy, int nodes, int irm, const std::vector<uint32_t>& selfIds) override;
    void OnBusResetBegun() override;
    bool ListensOn(int channel) const override;
    void OnIso(int channel, const uint8_t* payload, std::size_t size) override;

    // The bus and its devices. Plugging a device in or out resets the bus.
    Ieee1394Bus& Bus() { return m_bus; }
    static std::vector<Ieee1394DeviceSpec> DefaultDevices();
    Ieee1394Device& AddDevice(const Ieee1394DeviceSpec& spec);
    void RemoveDevice(const Ieee1394Device& device);
    void RemoveAllDevices();
    Ieee1394Device* Device(std::size_t index);  // in the order they were added
    std::size_t DeviceCount() const { return m_devices.size(); }

    // The taps. TransmitPlayed: false when the transmitter does not carry the play output (the bytes then
    // go their own way); the payloads that a device listened to are appended to `heard`.
    bool TransmitPlayed(const uint8_t* data, std::size_t size, std::vector<std::vector<uint8_t>>& heard);
    bool RecordsFrom1394() const;
    void FeedTalkers(const uint8_t* data, std::size_t size);
    std::size_t TakeReceived(uint8_t* data, std::size_t max);
    void DropReceived();

    // Outside conditions and what tests look at.
    void RaiseCycleSecond();
    uint32_t CycleTime() const;
    uint32_t DataPathControl() const;
    std::vector<uint32_t> DataPathWrites() const;
    uint32_t ChipRegister(uint32_t offset) const;  // last value written
    uint8_t PhyRegister(int reg) const;
    int BusResetsDone() const;
    int LampWrites() const;
    bool Transmitting() const;
    bool Receiving() const;
    int TransmitChannel() const;
    int ReceiveChannel() const;
    uint64_t SourcePacketsSent() const;
    uint64_t ReceiveOverflows() const;

private:
    uint64_t NowNs() const;  // lock held
    uint32_t CycleTimeAt(uint64_t ns) const;
    uint32_t Summary() const;
    void UpdateInterrupt();
    void CheckSecond(uint64_t before, uint64_t after);
    void RealTimeLoop();
    void Go();
    void PhyWrite(uint32_t value, bool& reset);
    void PushReceived(std::vector<uint32_t> packet, uint32_t event);

    Ieee1394Bus m_bus;
    std::vector<std::unique_ptr<Ieee1394Device>> m_devices;

    mutable std::mutex m_regs;
    uint32_t m_version;
    uint32_t m_dataPath = 0;
    std::vector<uint32_t> m_dataPathWrites;
    int m_lampWrites = 0;
    uint32_t m_mask = 0;
    mutable int m_busyReads = 0;
    std::vector<uint32_t> m_chip = std::vector<uint32_t>(1024, 0);
    uint8_t m_phyRegs[16] = {};
    uint32_t m_phyRead = 0;
    uint32_t m_nodeId = 0;
    uint32_t m_linkEvents = 0, m_cycleEvents = 0, m_gpioEvents = 0, m_contextEvents = 0;
    int m_resets = 0;
    std::vector<uint32_t> m_tx;
    uint32_t m_txStatus = 0;
    std::deque<std::vector<uint32_t>> m_rx;
    std::size_t m_rxRead = 0;  // quadlets of the head packet already read
    ieee1394::CipListener m_listener;
    std::deque<uint8_t> m_received;
    uint64_t m_overflows = 0;
    ieee1394::UnitCutter m_cutter;
    uint8_t m_dbc = 0;
    uint64_t m_sent = 0;

    // Board time: virtual (advanced by Advance) until StartRealTime; the cycle timer runs from it.
    uint64_t m_virtualNs = 0;
    int64_t m_cycleAdjustNs = 0;
    bool m_realTime = false;
    uint64_t m_realBase = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_clock;
};

}  // namespace hwsim
