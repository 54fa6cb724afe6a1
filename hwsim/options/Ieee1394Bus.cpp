#include "hwsim/options/Ieee1394Bus.h"

#include <algorithm>

namespace hwsim {

using namespace ieee1394;

void Ieee1394Bus::Attach(Ieee1394Node* node) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (std::find(m_attached.begin(), m_attached.end(), node) == m_attached.end()) m_attached.push_back(node);
}

void Ieee1394Bus::Detach(Ieee1394Node* node) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_attached.erase(std::remove(m_attached.begin(), m_attached.end(), node), m_attached.end());
    // A node that is gone answers nothing, even before the reset that follows its going.
    m_nodes.erase(std::remove(m_nodes.begin(), m_nodes.end(), node), m_nodes.end());
}

void Ieee1394Bus::HoldResets(bool hold) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_hold = hold;
    if (!hold && m_resetPending) EndReset();
}

void Ieee1394Bus::Reset() {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_nodes.clear();
    m_selfIds.clear();
    m_irm = -1;
    for (Ieee1394Node* n : m_attached) n->OnBusResetBegun();
    if (m_hold) {
        m_resetPending = true;
        return;
    }
    EndReset();
}

void Ieee1394Bus::EndReset() {
    m_resetPending = false;
    m_nodes = m_attached;
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const Ieee1394Node::PhyState s = m_nodes[i]->Phy();
        const int phy = static_cast<int>(i);
        m_selfIds.push_back(SelfIdQuadlet(phy, s.linkActive, kGapCount, s.speed, s.contender));
        if (s.contender && s.linkActive) m_irm = phy;
    }
    const int count = static_cast<int>(m_nodes.size());
    for (int i = 0; i < count; ++i)
        m_nodes[static_cast<std::size_t>(i)]->OnBusReset(i, count, m_irm, m_selfIds);
}

int Ieee1394Bus::NodeCount() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return static_cast<int>(m_nodes.size());
}

int Ieee1394Bus::PhyOf(const Ieee1394Node* node) const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    auto it = std::find(m_nodes.begin(), m_nodes.end(), node);
    return it == m_nodes.end() ? -1 : static_cast<int>(it - m_nodes.begin());
}

Ieee1394Node* Ieee1394Bus::NodeAt(int phy) const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return phy >= 0 && phy < static_cast<int>(m_nodes.size()) ? m_nodes[static_cast<std::size_t>(phy)]
                                                              : nullptr;
}

int Ieee1394Bus::Irm() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_irm;
}

std::vector<uint32_t> Ieee1394Bus::SelfIds() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_selfIds;
}

uint32_t Ieee1394Bus::Deliver(const AsyncPacket& packet) {
    const uint16_t dest = packet.Destination();
    if ((dest >> 6) != kLocalBus) return kAckMissing;
    Ieee1394Node* node = NodeAt(dest & 0x3F);
    if (!node) return kAckMissing;
    if (packet.IsRequest()) return node->OnRequest(packet);
    node->OnResponse(packet);
    return kAckComplete;
}

void Ieee1394Bus::Drain() {
    if (m_draining) return;
    m_draining = true;
    while (!m_posted.empty()) {
        const AsyncPacket p = m_posted.front();
        m_posted.erase(m_posted.begin());
        Deliver(p);
    }
    m_draining = false;
}

uint32_t Ieee1394Bus::Transmit(const AsyncPacket& packet) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    const uint32_t ack = Deliver(packet);
    Drain();
    return ack;
}

void Ieee1394Bus::Post(const AsyncPacket& packet) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_posted.push_back(packet);
}

int Ieee1394Bus::SendIso(const Ieee1394Node* from, int channel, const std::vector<uint8_t>& payload) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    int listeners = 0;
    for (Ieee1394Node* n : m_nodes) {
        if (n == from || !n->ListensOn(channel)) continue;
        n->OnIso(channel, payload.data(), payload.size());
        ++listeners;
    }
    Drain();
    return listeners;
}

}  // namespace hwsim
