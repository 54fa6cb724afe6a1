#pragma once
// Fixtures for the multiplexer tests: a scripted user-interface face, and the multiplexer's documents
// over small synthetic TS files (tests/support/IndexedStreams.h) whose packets carry their own index.

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plexor/core/CMuxWriter.h"
#include "plexor/core/CTsElement.h"
#include "plexor/core/IPlexorUi.h"
#include "tests/support/IndexedStreams.h"
#include "tests/support/TempFiles.h"
#include "ts/PacketView.h"

namespace plexor::test {

class ScriptedUi : public IPlexorUi {
public:
    void ShowMessage(BoxKind kind, const std::string& text) override {
        std::lock_guard lock(m_mutex);
        boxes.emplace_back(kind, text);
    }
    bool AskOkCancel(const std::string& text) override {
        std::lock_guard lock(m_mutex);
        questions.push_back(text);
        return answer;
    }
    bool AskSavePath(const SaveDialogSpec& spec, std::string& path) override {
        lastFilter = spec.filter;
        if (!saveOk) return false;
        path = savePath;
        return true;
    }
    void PostRunMessage(int wParam, long lParam) override {
        {
            std::lock_guard lock(m_mutex);
            runMessages.emplace_back(wParam, lParam);
        }
        if (onRun) onRun(wParam, lParam);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes) t.push_back(b.second);
        return t;
    }

    std::vector<std::pair<BoxKind, std::string>> boxes;
    std::vector<std::string> questions;
    bool answer = true;
    std::string savePath;
    bool saveOk = true;
    std::string lastFilter;
    std::vector<std::pair<int, long>> runMessages;
    std::function<void(int, long)> onRun;

private:
    std::mutex m_mutex;
};

// The stream builders and temporary files are the shared test support's.
using ::test::IndexOf;
using ::test::IndexedPacket;
using ::test::IndexedStream;
using ::test::IsNull;
using ::test::kIndexAt;
using ::test::PcrOf;
using ::test::PidOf;
using ::test::ReadFile;
using ::test::TempDir;
using ::test::WriteFile;

// A plain TS on one layer, at the given rate, its duration derived from the file.
inline CTsElement PlainTs(const std::string& path, uint64_t fileSize, int32_t mode, uint32_t slots, uint32_t num,
                          uint32_t den, uint16_t packetSize = 188, uint16_t tsId = 0x4010) {
    CTsElement ts;
    ts.m_path = path;
    ts.m_fileSize = fileSize;
    ts.m_packetSize = packetSize;
    ts.m_tsId = tsId;
    ts.m_layer[0] = CTsLayer{mode, slots};
    ts.m_layer[1] = CTsLayer{kModeUnused, 0};
    ts.m_contractSlots = static_cast<uint16_t>(slots);
    ts.m_rateNum = num;
    ts.m_rateDen = den;
    ts.UpdateDuration();
    return ts;
}

// Multiplexes `doc` into `out` (the dummy filling answered OK); the writer's result.
inline int Multiplex(CBsFileInfo& doc, const std::string& out) {
    ScriptedUi ui;
    ui.savePath = out;
    CMuxWriter writer(doc, ui);
    if (int rc = writer.Prepare(); rc != 0) return rc;
    return writer.Run();
}

// Rates of 27 * n / d Mbps that exactly fill k TC8PSK slots: k * 1.179375 = 27 * 629k / 14400.
inline CTsElement AtCapacity(CTsElement ts, uint32_t effectiveSlots) {
    ts.m_rateNum = 629 * effectiveSlots;
    ts.m_rateDen = 14400;
    ts.UpdateDuration();
    return ts;
}

// Three TS on different transmission modes and the dummy TS, one configuration `superFrames` long:
//   0x4010: TC8PSK, 12 slots, 188-byte packets on PID 0x100, at its capacity;
//   0x4011: QPSK(3/4) 8 slots + BPSK 4 slots, 188-byte packets at 5 of its 7 effective slots, one in
//           16 on its LQ PID 0x310, three in 16 null packets, the others on 0x300 (null packets go to
//           either layer, so neither runs out of packets and refills a buffer full of the other's);
//   0x4012: QPSK(1/2) 6 slots, 204-byte packets on PID 0x200, at 2 of its 3 effective slots;
//   0xFFFE: the dummy on the other 22 slots.
// Other than those of 0x4011, no source packet is a null packet.
struct MixedMux {
    CBsFileInfo doc{kModeMux};
    std::vector<std::vector<uint8_t>> sources;  // file bytes of 0x4010, 0x4011, 0x4012
    std::vector<int> packetSizes;
};

inline MixedMux MakeMixedMux(const TempDir& dir, uint32_t superFrames) {
    MixedMux m;
    m.doc.m_tmccList.AddTmcc(CTmccElement{});
    ScriptedUi ui;
    auto add = [&](const std::string& name, std::vector<uint8_t> bytes, int size, CTsElement ts) {
        WriteFile(dir.File(name), bytes);
        ts.m_path = dir.File(name);
        ts.m_fileSize = bytes.size();
        ts.m_packetSize = static_cast<uint16_t>(size);
        ts.UpdateDuration();
        m.sources.push_back(std::move(bytes));
        m.packetSizes.push_back(size);
        return m.doc.m_tmccList.AddTs(ts, ui);
    };
    CTsElement a = AtCapacity(PlainTs("", 0, kTc8psk, 12, 1, 1, 188, 0x4010), 12);
    add("a.trp", IndexedStream(96 * superFrames, 0x100, 188), 188, a);

    std::vector<uint8_t> b;
    for (uint32_t i = 0; i < 40 * (superFrames - 2); ++i) {
        const uint32_t k = i % 16;
        auto p = IndexedPacket(k == 7 ? 0x310 : k == 3 || k == 11 || k == 15 ? 0x1FFF : 0x300, i, 188);
        b.insert(b.end(), p.begin(), p.end());
    }
    CTsElement tb = AtCapacity(PlainTs("", 0, kQpsk34, 8, 1, 1, 188, 0x4011), 5);
    tb.m_layer[1] = CTsLayer{kBpsk, 4};
    tb.m_contractSlots = 12;
    tb.m_lqPids = {0x310};
    add("b.trp", b, 188, tb);

    CTsElement c = AtCapacity(PlainTs("", 0, kQpsk12, 6, 1, 1, 204, 0x4012), 2);
    add("c.trp", IndexedStream(16 * (superFrames - 2), 0x200, 204), 204, c);
    return m;
}

}  // namespace plexor::test
