/*
 * Cuts outgoing bytes into datagrams and buffers incoming ones between reads. Output gathers in
 * one pending buffer; a full or flushed buffer gets a board time and goes to the pacer if there is
 * one, else straight to SendPayload. Input moves from Poll through Deliver into a buffer that Read
 * consumes by offset.
 */
#include "hwsim/DatagramPort.h"

#include <algorithm>
#include <cstring>

namespace hwsim {

void DatagramPort::SetPacketSize(uint32_t packetSize) {
    std::size_t size = packetSize ? 7u * packetSize : 1316u;
    // With a limit of 1000 and 188-byte packets, 1316 becomes 5 * 188 = 940, so packets stay
    // whole; a packet above the limit is split.
    if (m_maxPayload && size > m_maxPayload)
        size =
            packetSize && packetSize <= m_maxPayload ? m_maxPayload / packetSize * packetSize : m_maxPayload;
    if (size != m_datagram) {
        // Pending bytes must go before the size shrinks, or the subtraction in Write could wrap
        // below zero.
        Flush();
        m_datagram = size;
    }
}

DatagramPort::~DatagramPort() { StopPacing(); }

void DatagramPort::Write(const uint8_t* data, std::size_t size) {
    m_written += size;
    while (size > 0) {
        const std::size_t take = std::min(size, m_datagram - m_pending.size());
        m_pending.insert(m_pending.end(), data, data + take);
        data += take;
        size -= take;
        // Counted before completion, so TimeOf sees the datagram's last byte.
        m_scheduledBytes += take;
        if (m_pending.size() == m_datagram) CompletePending();
    }
}

void DatagramPort::CompletePending() {
    const uint64_t boardNs = m_scheduled ? m_schedule.TimeOf(m_scheduledBytes) : m_timeNs;
    if (m_pacer) {
        m_pacer->Push(m_pending, boardNs);  // hands the buffer over and takes a spare one back
        m_pending.reserve(m_datagram);
    } else {
        SendPayload(m_pending.data(), m_pending.size(), boardNs);
    }
    m_pending.clear();
}

void DatagramPort::Flush() {
    if (!m_pending.empty()) CompletePending();
}

void DatagramPort::SetTime(uint64_t ns) {
    m_timeNs = ns;
    m_scheduled = false;
}

void DatagramPort::SetSchedule(const ByteSchedule& schedule) {
    m_schedule = schedule;
    m_scheduled = true;
    m_scheduledBytes = 0;
}

void DatagramPort::SetPaceClock(std::shared_ptr<const PaceClock> clock) {
    StopPacing();
    if (clock && PacedOutput())
        m_pacer = std::make_unique<DatagramPacer>(
            std::move(clock), [this](const uint8_t* p, std::size_t n, uint64_t t) { SendPayload(p, n, t); });
}

void DatagramPort::StopPacing() {
    if (!m_pacer) return;
    // The count must be read before reset destroys the pacer, which also sends its queue.
    m_pacerDropped += m_pacer->Dropped();
    m_pacer.reset();
}

void DatagramPort::Deliver(const uint8_t* data, std::size_t size) {
    // Storage is reclaimed only once everything in it has been read.
    if (m_inOffset == m_in.size()) {
        m_in.clear();
        m_inOffset = 0;
    }
    m_in.insert(m_in.end(), data, data + size);
}

std::size_t DatagramPort::Read(uint8_t* data, std::size_t max) {
    std::size_t got = 0;
    while (got < max) {
        if (m_inOffset == m_in.size() && !Poll()) break;
        const std::size_t take = std::min(max - got, m_in.size() - m_inOffset);
        std::memcpy(data + got, m_in.data() + m_inOffset, take);
        m_inOffset += take;
        got += take;
    }
    m_read += got;
    return got;
}

std::size_t DatagramPort::DiscardPending() {
    std::size_t dropped = m_in.size() - m_inOffset;
    m_in.clear();
    m_inOffset = 0;
    while (Poll()) {
        dropped += m_in.size();
        m_in.clear();
    }
    return dropped;
}

}  // namespace hwsim
