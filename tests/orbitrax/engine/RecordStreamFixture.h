#pragma once
// A numbered TS for record tests and a record source that hands it out block by block; a source that
// serves any bytes over and over.
//
// Packet i is 0x47, then i in four 6-bit groups (never a sync byte, so only real packet starts line up),
// then a fixed payload below 0x40. A capture's file is checked byte for byte by reading the number of its
// first packet and comparing the whole file with the stream from there.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "orbitrax/engine/CRecordSource.h"
#include "orbitrax/engine/RecordCapture.h"

namespace recordtest {

constexpr uint64_t kPacket = 188;

// The numbered stream's form: plain 188-byte packets, or 204-byte S-TMCC units whose record (bytes 188
// to 195) marks a frame start every `stmccPeriod` units and a super-frame start every 8 periods from
// unit 0. Record and payload bytes are never a sync byte.
struct StreamForm {
    uint64_t unit = kPacket;
    uint32_t stmccPeriod = 0;
    uint64_t SuperFrameUnits() const { return 8ull * stmccPeriod; }
};

inline StreamForm Stmcc(uint32_t period) {
    return {204, period};
}

// `size` bytes of the numbered stream from byte `offset` on.
inline void StreamBytes(uint64_t offset, uint8_t* out, std::size_t size, const StreamForm& form = {}) {
    const std::size_t unitSize = static_cast<std::size_t>(form.unit);
    std::vector<uint8_t> unit(unitSize, 0);
    for (std::size_t j = 0; j < kPacket; ++j) unit[j] = static_cast<uint8_t>((j * 7) % 0x40);
    if (form.stmccPeriod) {
        const uint8_t record[7] = {0x70, 0x20, 0x00, 0x00, 0x00, 0x40, 0x10};
        std::memcpy(unit.data() + kPacket + 1, record, sizeof record);
    }
    while (size > 0) {
        const uint64_t i = offset / form.unit;
        const std::size_t j = static_cast<std::size_t>(offset % form.unit);
        unit[0] = 0x47;
        for (int k = 0; k < 4; ++k) unit[1 + k] = static_cast<uint8_t>((i >> (6 * (3 - k))) & 0x3F);
        if (form.stmccPeriod) {
            unit[kPacket] = static_cast<uint8_t>((i % form.stmccPeriod == 0 ? 0x02 : 0) |
                                                 (i % form.SuperFrameUnits() == 0 ? 0x01 : 0));
        }
        const std::size_t take = std::min<std::size_t>(size, unitSize - j);
        std::memcpy(out, unit.data() + j, take);
        out += take;
        offset += take;
        size -= take;
    }
}

inline std::vector<uint8_t> StreamBytes(uint64_t offset, std::size_t size, const StreamForm& form = {}) {
    std::vector<uint8_t> v(size);
    StreamBytes(offset, v.data(), size, form);
    return v;
}

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Where in the stream `file` begins (it must begin at a packet), or -1; and whether all of it matches.
inline int64_t MatchStream(const std::vector<uint8_t>& file, const StreamForm& form = {}) {
    if (file.size() < 5 || file[0] != 0x47) return -1;
    uint64_t i = 0;
    for (int k = 0; k < 4; ++k) i = (i << 6) | file[1 + k];
    const uint64_t start = i * form.unit;
    return StreamBytes(start, file.size(), form) == file ? static_cast<int64_t>(start) : -1;
}

// The stream's first packet start at or after `offset`.
inline uint64_t NextPacketStart(uint64_t offset, const StreamForm& form = {}) {
    return (offset + form.unit - 1) / form.unit * form.unit;
}

// The stream's first super-frame start at or after `offset` (an S-TMCC form).
inline uint64_t NextSuperFrameStart(uint64_t offset, const StreamForm& form) {
    const uint64_t bytes = form.SuperFrameUnits() * form.unit;
    return (offset + bytes - 1) / bytes * bytes;
}

// Hands out the stream from byte `base` on; a hook sees each block (the test triggers or stops there).
class ScriptedSource : public orbitrax::CRecordSource {
public:
    uint64_t base = 100;        // the input starts in the middle of a packet
    StreamForm form;
    int64_t blocksBeforeEnd = -1;  // then it delivers nothing (-1: never)
    bool failStart = false;
    std::function<void(uint64_t blocks)> onBlock;
    std::atomic<int> starts{0};

    int Start() override {
        if (failStart) return -1;
        ++starts;
        m_running = true;
        return 0;
    }
    void Stop() override { m_running = false; }
    bool Running() const override { return m_running; }
    int ReadBlock(uint8_t* block) override {
        if (!m_running || (blocksBeforeEnd >= 0 && static_cast<int64_t>(m_blocks) >= blocksBeforeEnd)) return 0;
        StreamBytes(base + m_blocks * 4096, block, 4096, form);
        ++m_blocks;
        if (onBlock) onBlock(m_blocks);
        return 4096;
    }
    uint64_t MeasuredRate() const override { return m_rate; }

    uint64_t Blocks() const { return m_blocks; }
    void SetRate(uint64_t rate) { m_rate = rate; }

private:
    std::atomic<bool> m_running{false};
    uint64_t m_blocks = 0;
    uint64_t m_rate = 0;
};

// Serves `bytes` over and over in blocks; while paused it has nothing (and waits, as the pump does).
class LoopSource : public orbitrax::CRecordSource {
public:
    explicit LoopSource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    void Replace(std::vector<uint8_t> bytes) {
        std::lock_guard<std::mutex> g(m_lock);
        m_bytes = std::move(bytes);
        m_at = 0;
    }
    std::atomic<bool> paused{false};

    int Start() override {
        m_running = true;
        return 0;
    }
    void Stop() override { m_running = false; }
    bool Running() const override { return m_running; }
    int ReadBlock(uint8_t* block) override {
        while (paused && m_running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!m_running) return 0;
        std::lock_guard<std::mutex> g(m_lock);
        for (std::size_t i = 0; i < 4096; ++i) {
            block[i] = m_bytes[m_at];
            m_at = (m_at + 1) % m_bytes.size();
        }
        return 4096;
    }
    uint64_t MeasuredRate() const override { return paused ? 0 : 10'000'000; }

private:
    std::mutex m_lock;
    std::vector<uint8_t> m_bytes;
    std::size_t m_at = 0;
    std::atomic<bool> m_running{false};
};

// The engine events a capture or a file-list run sent or posted, in order.
struct Recorded {
    std::mutex lock;
    std::vector<std::pair<orbitrax::EngineEvent, intptr_t>> events;
    orbitrax::CaptureSinks Sinks() {
        auto add = [this](orbitrax::EngineEventMessage e) {
            std::lock_guard<std::mutex> g(lock);
            events.emplace_back(e.event, e.value);
        };
        return {add, add};
    }
    std::vector<intptr_t> All(orbitrax::EngineEvent event) {
        std::lock_guard<std::mutex> g(lock);
        std::vector<intptr_t> v;
        for (auto& e : events)
            if (e.first == event) v.push_back(e.second);
        return v;
    }
    std::vector<intptr_t> Phases() { return All(orbitrax::EngineEvent::Phase); }
    int Count(orbitrax::EngineEvent event) { return static_cast<int>(All(event).size()); }
};

}  // namespace recordtest
