/*
 * Cuts the TS of one configuration out of an interleaved stream and writes each to its own file.
 * Prepare picks the configuration under the cursor and reduces it to plain data: one Output per
 * active TS, and m_runs, the slot map cut into stretches of one TS, whose output indexes refer to
 * m_outputs. Body then uses only those copies, walks the input frame by frame and moves each run's
 * packets into the collector of its output. Prepare must succeed before Body runs, since it also
 * sets the start byte and the number of super-frames.
 */
#include "plexor/core/CDemuxWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "plexor/core/CPlexorFile.h"
#include "plexor/core/DiskSpace.h"
#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"

namespace plexor {

namespace {

constexpr uint8_t kSync = 0x47;
constexpr int kBasicInfoAt = 188;
constexpr int kReadSuperFrames = 4;          // input read in pieces of this many super-frames
constexpr size_t kOutputFlushBytes = 1 << 18;  // an output writes once it holds this much
constexpr size_t kLargestPacket = 208;          // of the sizes the reader finds

// An output file with the packets collected for it. It takes at most one frame between flushes.
class CCollector {
public:
    bool Open(const std::string& path) {
        // Room for the flush limit plus one whole frame: after FlushIfFull less than 262144 bytes
        // are held, and one frame adds at most kSlotsPerFrame packets of 208 bytes. Append does no
        // check of its own, so flushing after every frame is what keeps it within the buffer.
        m_buf.resize(kOutputFlushBytes + kSlotsPerFrame * kLargestPacket);
        return m_file.Create(path);
    }
    bool IsOpen() const { return m_file.IsOpen(); }
    uint8_t* Append(size_t n) {
        uint8_t* p = m_buf.data() + m_used;
        m_used += n;
        return p;
    }
    bool FlushIfFull() { return m_used < kOutputFlushBytes || Flush(); }
    bool Flush() {
        const bool ok = m_used == 0 || m_file.Write(m_buf.data(), m_used);
        // The count is reset even when the write failed, so the same bytes are not offered again.
        m_used = 0;
        return ok;
    }

private:
    CPlexorFile m_file;
    std::vector<uint8_t> m_buf;
    size_t m_used = 0;
};

}  // namespace

uint32_t CDemuxWriter::OutputPacketSize(uint32_t inputPacketSize) {
    return std::max<uint32_t>(inputPacketSize, kMuxPacketSize);
}

void CDemuxWriter::Release() {
    m_outputs.clear();
    m_runs.clear();
}

int CDemuxWriter::Prepare() {
    if (int rc = BeginPrepare(); rc != kOk) return rc;
    const CTmccList& list = m_doc.m_tmccList;
    if (list.Count() == 0) {
        m_ui.ShowMessage(BoxKind::Error, msg::kNotFoundTmcc);
        return EndPrepare(kErrNoTmcc);
    }
    // The cursor may lie outside the list; -1 selects the first configuration and a value past the
    // end the last.
    const CTmccElement& tmcc = list.At(std::clamp(list.m_cursor, 0, list.Count() - 1));
    Release();
    std::vector<std::pair<std::string, uint64_t>> needs;
    const uint32_t outSize = OutputPacketSize(m_doc.m_packetSize);
    for (int lane = 0; lane < kLanes; ++lane) {
        const CTsElement* ts = tmcc.ActiveTs(lane);
        if (!ts) continue;
        Output out;
        out.relative = ts->m_relativeNo;
        out.info = BuildBasicInfo(tmcc.m_switchOn, *ts);
        // A TS that is not to be saved still gets an Output, with an empty path. So an empty
        // m_outputs means the configuration has no active TS, while empty needs means none was
        // chosen, and each case has its own message.
        if (ts->m_save && !ts->m_path.empty()) {
            out.path = ts->m_path;
            // Size of the finished file: 10 slots of 204 bytes over 100 super-frames need 10 * 204
            // * 100 * kFramesPerSuperFrame bytes. The cast on the first factor keeps the whole
            // product in 64 bits.
            needs.emplace_back(out.path, uint64_t(ts->m_contractSlots) * outSize * tmcc.m_duration * kFramesPerSuperFrame);
        }
        m_outputs.push_back(out);
    }
    if (m_outputs.empty()) {
        m_ui.ShowMessage(BoxKind::Error, msg::kNotFoundTs);
        return EndPrepare(kErrNoTs);
    }
    if (needs.empty()) {
        m_ui.ShowMessage(BoxKind::Error, msg::kSelectTsToSave);
        return EndPrepare(kErrNoTs);
    }
    if (int rc = CheckFreeSpace(needs, m_ui); rc != kOk) return EndPrepare(rc);

    // The slot map cut into runs of one relative TS; a relative number no TS has (the unassigned slots)
    // is skipped over.
    std::vector<bool> seen(m_outputs.size(), false);
    // The inner loop advances k, so the runs cover the frame without gaps. A map starting 1, 1, 1,
    // 2, 2, 1 gives runs of 3, 2 and 1 slots; the third belongs to the same TS as the first, and
    // only the first has firstOfTs set.
    for (int k = 0; k < kSlotsPerFrame;) {
        SlotRun run;
        run.firstSlot = k;
        const uint8_t rel = tmcc.m_slotMap[k];
        while (k < kSlotsPerFrame && tmcc.m_slotMap[k] == rel) ++k;
        run.slots = k - run.firstSlot;
        for (size_t o = 0; o < m_outputs.size(); ++o) {
            if (m_outputs[o].relative == rel && !m_outputs[o].path.empty()) run.output = int(o);
        }
        if (run.output >= 0) {
            run.firstOfTs = !seen[size_t(run.output)];
            seen[size_t(run.output)] = true;
        }
        m_runs.push_back(run);
    }
    m_input = m_doc.m_path;
    m_packetSize = m_doc.m_packetSize;
    m_startByte = m_doc.m_dataOffset + uint64_t(m_packetSize) * tmcc.m_start * kPacketsPerSuperFrame;
    m_total = tmcc.m_duration;
    return EndPrepare(kOk);
}

int CDemuxWriter::Body() {
    CPlexorFile in;
    if (!in.OpenRead(m_input) || !in.Seek(m_startByte)) {
        m_ui.ShowMessage(BoxKind::Error, msg::WithPath(msg::kErrFileNotOpen, m_input));
        return kErrFileNotOpen;
    }
    std::vector<std::unique_ptr<CCollector>> outs;
    for (const Output& o : m_outputs) {
        auto c = std::make_unique<CCollector>();
        // A skipped output gets an unopened collector, so that outs and m_outputs share their
        // indexes.
        if (!o.path.empty() && !c->Open(o.path)) {
            m_ui.ShowMessage(BoxKind::Error, msg::WithPath(msg::kErrFileNotOpen, o.path));
            return kErrFileNotOpen;
        }
        outs.push_back(std::move(c));
    }
    auto flushAll = [&](bool whole) {
        bool ok = true;
        for (auto& c : outs) {
            // The flush stands to the left of && ok, so the remaining outputs are still written
            // after one has failed, and the message appears once for all of them.
            if (c->IsOpen()) ok = (whole ? c->Flush() : c->FlushIfFull()) && ok;
        }
        if (!ok) m_ui.ShowMessage(BoxKind::Error, msg::kErrCannotWrite);
        return ok;
    };

    const size_t p = m_packetSize;
    const size_t outP = OutputPacketSize(m_packetSize);
    const size_t frameBytes = p * kSlotsPerFrame;
    // The block holds a whole number of frames, so no frame is split between two reads and a new
    // read is due exactly when the block is used up.
    std::vector<uint8_t> block(frameBytes * kFramesPerSuperFrame * kReadSuperFrames);
    size_t blockUsed = 0, blockAt = 0;
    bool inputEnded = false;

    for (uint32_t i = 0; i < m_total; ++i) {
        for (int f = 0; f < kFramesPerSuperFrame; ++f) {
            if (blockAt == blockUsed) {
                const long long got = in.Read(block.data(), block.size());
                if (got < 0) {
                    m_ui.ShowMessage(BoxKind::Error, msg::WithPath(msg::kErrCannotRead, m_input));
                    return kErrCannotRead;
                }
                blockUsed = size_t(got);
                blockAt = 0;
            }
            const uint8_t* frame = block.data() + blockAt;
            // Less than a frame is left only at the end of the file. A file that ends on a block
            // boundary shows up as a read of 0 bytes, which gives have = 0 and no packets.
            const size_t have = std::min(frameBytes, blockUsed - blockAt);
            blockAt += have;
            if (have < frameBytes) inputEnded = true;

            for (const SlotRun& run : m_runs) {
                if (run.output < 0) continue;
                const Output& o = m_outputs[size_t(run.output)];
                // Only the packets that came in whole.
                const size_t first = size_t(run.firstSlot) * p;
                // With 204-byte packets, a run from slot 10 starts at byte 2040; if the frame
                // stops at byte 3000, (3000 - 2040) / 204 gives 4 whole packets and the partial
                // fifth is dropped.
                const size_t whole = first >= have ? 0 : std::min<size_t>(run.slots, (have - first) / p);
                if (whole == 0) continue;
                uint8_t* const packets = outs[size_t(run.output)]->Append(whole * outP);
                uint8_t* dst = packets;
                for (size_t j = 0; j < whole; ++j, dst += outP) {
                    std::memcpy(dst, frame + first + j * p, p);
                    // A 188-byte input packet has nothing after its payload, so the tail is filled
                    // first and the basic information laid over its start. Longer input packets
                    // have their own bytes there overwritten.
                    if (outP > p) std::memset(dst + p, 0xFF, outP - p);
                    dst[0] = kSync;
                    std::memcpy(dst + kBasicInfoAt, o.info.data(), o.info.size());
                }
                if (run.firstOfTs) {
                    // The flags go into the copied packet, not into o.info, which every packet of
                    // the TS shares.
                    uint8_t& flags = packets[kBasicInfoAt];
                    flags |= kBasicFrameStart;
                    if (f == 0) flags |= kBasicSuperFrameStart;
                }
            }
            if (!flushAll(false)) return kErrCannotWrite;
            if (Cancelled()) return flushAll(true) ? kErrCancelled : kErrCannotWrite;
            // Input that ends before m_total super-frames is a normal end: what came in whole is
            // written and the run succeeds.
            if (inputEnded) return flushAll(true) ? kOk : kErrCannotWrite;
        }
        SuperFrameDone(i);
    }
    return flushAll(true) ? kOk : kErrCannotWrite;
}

}  // namespace plexor
