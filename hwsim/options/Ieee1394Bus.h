#pragma once
// The simulated IEEE 1394 serial bus behind the 1394 option card: its nodes in physical-id order (the
// order they were attached), the bus reset with its self-ID packets (the root is the highest physical
// id; the isochronous resource manager the highest contender with an active link), asynchronous
// transactions routed by destination node id, and isochronous channels delivered to every node that
// listens on them.
//
// Delivery is synchronous under one bus lock: a request reaches its destination's OnRequest at once,
// which acknowledges it and may Post() further packets (its response, a request of its own); posted
// packets are delivered, in order, before Transmit() returns. A node never calls Transmit() from inside
// a delivery, only Post().

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "hwsim/options/Ieee1394Packet.h"

namespace hwsim {

class Ieee1394Bus;

class Ieee1394Node {
public:
    virtual ~Ieee1394Node() = default;

    struct PhyState {
        bool linkActive = true;
        bool contender = false;
        int speed = 2;  // 0 S100, 1 S200, 2 S400
    };
    virtual PhyState Phy() const = 0;
    // An asynchronous request for this node: its acknowledge code.
    virtual uint32_t OnRequest(const ieee1394::AsyncPacket& request) = 0;
    virtual void OnResponse(const ieee1394::AsyncPacket&) {}
    // A bus reset has ended: this node's physical id, the number of nodes, the IRM's physical id (-1
    // none) and every node's self-ID quadlet in physical-id order.
    virtual void OnBusReset(int /*phy*/, int /*nodes*/, int /*irm*/,
                            const std::vector<uint32_t>& /*selfIds*/) {}
    // A bus reset has begun and not ended yet (held): the node's id is not valid.
    virtual void OnBusResetBegun() {}
    virtual bool ListensOn(int /*channel*/) const { return false; }
    virtual void OnIso(int /*channel*/, const uint8_t* /*payload*/, std::size_t /*size*/) {}
};

class Ieee1394Bus {
public:
    static constexpr int kGapCount = 63;

    // Attach in physical-id order; a node attached or detached takes effect at the next reset.
    void Attach(Ieee1394Node* node);
    void Detach(Ieee1394Node* node);

    // A bus reset (initiated by a node, or a device plugged in or out). While resets are held, one that
    // begins does not end until they are released.
    void Reset();
    void HoldResets(bool hold);

    int NodeCount() const;
    int PhyOf(const Ieee1394Node* node) const;  // -1 when not on the bus
    Ieee1394Node* NodeAt(int phy) const;
    int Irm() const;
    std::vector<uint32_t> SelfIds() const;

    // A packet from a node outside any delivery: the destination's acknowledge (kAckMissing when nobody
    // has that node id), after every packet posted meanwhile has been delivered.
    uint32_t Transmit(const ieee1394::AsyncPacket& packet);
    // A packet sent from inside a delivery.
    void Post(const ieee1394::AsyncPacket& packet);

    // An isochronous packet on a channel; the number of other nodes that listened to it.
    int SendIso(const Ieee1394Node* from, int channel, const std::vector<uint8_t>& payload);

    // Every access to the nodes' state from outside a delivery holds this.
    std::recursive_mutex& Lock() const { return m_lock; }

private:
    uint32_t Deliver(const ieee1394::AsyncPacket& packet);
    void Drain();
    void EndReset();

    mutable std::recursive_mutex m_lock;
    std::vector<Ieee1394Node*> m_attached;
    std::vector<Ieee1394Node*> m_nodes;  // as of the last reset
    std::vector<uint32_t> m_selfIds;
    int m_irm = -1;
    bool m_hold = false, m_resetPending = false;
    std::vector<ieee1394::AsyncPacket> m_posted;
    bool m_draining = false;
};

}  // namespace hwsim
