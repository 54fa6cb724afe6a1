/*
 * Builds a multiplexed stream from the TS files of a document, or a single-TS stream in the S-TMCC
 * mode. Prepare checks the document, asks for the output path and copies the time line into
 * m_model, with one m_info entry per configuration; Body then picks RunMTmcc or RunSTmcc. RunMTmcc
 * fills each frame through CSlotSources, lays the TMCC bytes over it and writes it, switching
 * information and sources between super-frames. RunSTmcc needs just one source and a frame buffer
 * whose basic information is set up beforehand.
 */
#include "plexor/core/CMuxWriter.h"

#include <cstring>
#include <memory>

#include "plexor/core/CPlexorFile.h"
#include "plexor/core/CTsSource.h"
#include "plexor/core/DiskSpace.h"
#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"

namespace plexor {

namespace {

// The per-lane sources of a run and the slot-to-source map of the configuration in force.
class CSlotSources {
public:
    explicit CSlotSources(IPlexorUi& ui) : m_null(ui) {
        for (auto& s : m_lanes) s = std::make_unique<CTsSource>(ui);
        m_null.OpenNull();
    }

    // Keeps a lane's source when it already reads the same TS, so a TS spanning configurations goes
    // on without a break; opens the others.
    int Enter(CTmccElement& tmcc) {
        for (int lane = 0; lane < kLanes; ++lane) {
            const CTsElement* ts = tmcc.ActiveTs(lane);
            if (!ts) continue;
            CTsSource& src = *m_lanes[lane];
            // The comparison is by address, so a source goes on only where both configurations
            // hand out the same TS object from the run's copy of the model.
            if (src.IsOpen() && src.Ts() == ts) continue;
            if (int rc = src.Open(*ts); rc != kOk) return rc;
        }
        CSlotAllocation alloc;
        if (tmcc.Allocate(alloc) != kOk) return kErrAllocation;
        for (int k = 0; k < kSlotsPerFrame; ++k) {
            // Slots that no lane claims have a negative lane number and draw from m_null, so Frame
            // always has a source to ask.
            m_slot[k] = alloc.lane[k] >= 0 ? m_lanes[alloc.lane[k]].get() : &m_null;
            m_layer[k] = alloc.layer[k];
        }
        return kOk;
    }

    // Fills one frame; false on a fatal source error (rc set).
    bool Frame(uint8_t* frame, int& rc) {
        // Packets are drawn in slot order: a lane holding slots 0 to 3 supplies four successive
        // packets per frame.
        for (int k = 0; k < kSlotsPerFrame; ++k) {
            CTsSource* src = m_slot[k];
            const uint8_t* pkt = src->Next(m_layer[k], rc);
            if (!pkt) return false;
            // Where CopySize is shorter than the slot, the rest of the slot keeps what the buffer
            // held before.
            std::memcpy(frame + k * kMuxPacketSize, pkt, src->CopySize());
        }
        return true;
    }

    void CloseAll() {
        for (auto& s : m_lanes) s->Close();
    }

private:
    std::unique_ptr<CTsSource> m_lanes[kLanes];
    CTsSource m_null;
    CTsSource* m_slot[kSlotsPerFrame] = {};
    uint8_t m_layer[kSlotsPerFrame] = {};
};

}  // namespace

int CMuxWriter::Prepare(uint16_t dummyTsId) {
    if (int rc = BeginPrepare(); rc != kOk) return rc;
    int rc = m_doc.m_mode == kModeSTmcc ? PrepareSTmcc() : PrepareMTmcc(dummyTsId);
    // The copy comes last because the preparation changes the document: the dummy filling and the
    // chosen path must be in it.
    if (rc == kOk) rc = TakeSnapshot();
    return EndPrepare(rc);
}

void CMuxWriter::Release() {
    m_model = CTmccList();
    m_info.clear();
}

int CMuxWriter::PrepareMTmcc(uint16_t dummyTsId) {
    CTmccList& list = m_doc.m_tmccList;
    CTmccElement* last = list.Last();
    if (!last) {
        m_ui.ShowMessage(BoxKind::Error, msg::kSetATmcc);
        return kErrNoTmcc;
    }
    if (last->ActiveCount() == 0 || last->End() == 0) {
        m_ui.ShowMessage(BoxKind::Error, msg::kSetATsFile);
        return kErrNoTs;
    }
    if (int rc = list.CheckTmcc(*last, m_ui); rc != kOk) return rc;
    if (int rc = list.CheckAnnouncements(m_ui); rc != kOk) return rc;
    if (int rc = list.FillDummy(m_ui, dummyTsId); rc != kOk) return rc;
    // The path has to be known before the free-space check below, which looks at the place the
    // file will go.
    if (int rc = AskOutput(); rc != kOk) return rc;

    const uint64_t end = last->End();
    // The last configuration's end is the length of the whole time line. It is capped to fit the
    // 32-bit counter, and the size is then computed in 64 bits.
    m_total = static_cast<uint32_t>(std::min<uint64_t>(end, UINT32_MAX));
    return CheckFreeSpace({{m_doc.m_path, uint64_t(m_total) * kSuperFrameBytes}}, m_ui);
}

int CMuxWriter::PrepareSTmcc() {
    CTmccList& list = m_doc.m_tmccList;
    if (list.Count() == 0) {
        m_ui.ShowMessage(BoxKind::Error, msg::kSetTmcc);
        return kErrNoTmcc;
    }
    CTmccElement& first = list.At(0);
    if (first.ActiveCount() == 0 || first.End() == 0) {
        m_ui.ShowMessage(BoxKind::Error, msg::kSetTsFiles);
        return kErrNoTs;
    }
    if (int rc = AskOutput(); rc != kOk) return rc;
    m_total = static_cast<uint32_t>(std::min<uint64_t>(first.End(), UINT32_MAX));
    return kOk;
}

int CMuxWriter::TakeSnapshot() {
    if (int rc = CTmccList::Copy(m_doc.m_tmccList, m_model, m_ui); rc != kOk) return rc;
    m_mode = m_doc.m_mode;
    m_path = m_doc.m_path;
    m_info.clear();
    if (m_mode == kModeSTmcc) return kOk;
    for (int i = 0; i < m_model.Count(); ++i) {
        CSlotAllocation alloc;
        CTmccElement& tmcc = m_model.At(i);
        if (tmcc.Allocate(alloc) != kOk) {
            m_ui.ShowMessage(BoxKind::Error, msg::kSlotLimit);
            return kErrAllocation;
        }
        // Entry i belongs to configuration i of m_model; RunMTmcc uses one index for both.
        m_info.push_back(BuildTmccInfo(tmcc, alloc));
    }
    return kOk;
}

int CMuxWriter::AskOutput() {
    std::string path = m_doc.m_path;
    // The dialog works on a local copy, so cancelling leaves the document's path as it was.
    if (!m_ui.AskSavePath(kTsSaveDialog, path)) return kErrCancelled;
    m_doc.m_path = path;
    return kOk;
}

int CMuxWriter::Body() { return m_mode == kModeSTmcc ? RunSTmcc() : RunMTmcc(); }

int CMuxWriter::RunMTmcc() {
    CTmccList& list = m_model;
    const int count = list.Count();
    CPlexorFile out;
    if (!out.Create(m_path)) {
        m_ui.ShowMessage(BoxKind::Error, msg::WithPath(msg::kErrFileNotOpen, m_path));
        return kErrFileNotOpen;
    }
    CSlotSources sources(m_ui);
    std::vector<uint8_t> frame(kFrameBytes, 0xFF);
    int rc = sources.Enter(list.At(0));
    if (rc != kOk) {
        sources.CloseAll();
        return rc;
    }
    SuperFrameSync sync = BuildSuperFrameSync(m_info[0]);
    int nextInfo = 1;  // the next configuration to announce
    int next = 1;      // the next configuration to take effect

    for (uint32_t i = 0; i < m_total; ++i) {
        for (int f = 0; f < kFramesPerSuperFrame; ++f) {
            if (!sources.Frame(frame.data(), rc)) {
                sources.CloseAll();
                return rc;
            }
            // This must follow Frame, which has just copied whole packets over the same positions:
            // the first byte of each of the first kFrameSyncBytes packets gives way to this
            // frame's share of sync.
            for (int j = 0; j < kFrameSyncBytes; ++j) frame[j * kMuxPacketSize] = sync[f * kFrameSyncBytes + j];
            if (!out.Write(frame.data(), frame.size())) {
                sources.CloseAll();
                m_ui.ShowMessage(BoxKind::Error, msg::kErrCannotWrite);
                return kErrCannotWrite;
            }
            if (Cancelled()) {
                sources.CloseAll();
                return kErrCancelled;
            }
        }
        SuperFrameDone(i);
        // A configuration's information goes out from two super-frames before it takes effect
        // (ARIB STD-B20 TMCC change procedure); Prepare made sure each is on air for at least one
        // super-frame and still at its start.
        if (nextInfo < count && list.At(nextInfo).m_start <= uint64_t(i) + 1 + kAnnounceAhead) {
            // A configuration starting at 10 passes when i is 7, so super-frames 8 and 9 already
            // carry its information.
            sync = BuildSuperFrameSync(m_info[nextInfo++]);
        }
        // Sources change later than the information: a start of 10 is entered after super-frame 9
        // is written. With several due at once, the last one entered stays in force.
        while (next < count && list.At(next).m_start <= uint64_t(i) + 1) {
            if ((rc = sources.Enter(list.At(next))) != kOk) {
                sources.CloseAll();
                return rc;
            }
            // Clears tails left by the previous sources, which a source with a shorter CopySize
            // would not overwrite.
            std::fill(frame.begin(), frame.end(), 0xFF);
            ++next;
        }
    }
    sources.CloseAll();
    return kOk;
}

int CMuxWriter::RunSTmcc() {
    CTmccElement& tmcc = m_model.At(0);
    const CTsElement* ts = nullptr;
    for (int lane = 0; lane < kLanes && !ts; ++lane) ts = tmcc.ActiveTs(lane);
    if (!ts) {
        m_ui.ShowMessage(BoxKind::Error, msg::kSelectATsFile);
        return kErrNoTs;
    }
    CTsSource source(m_ui);
    // The source is opened before the output is created, so a TS that cannot be opened does not
    // cost an existing output file its contents.
    if (int rc = source.Open(*ts); rc != kOk) return rc;
    CPlexorFile out;
    if (!out.Create(m_path)) {
        m_ui.ShowMessage(BoxKind::Error, msg::WithPath(msg::kErrFileNotOpen, m_path));
        return kErrFileNotOpen;
    }
    const uint32_t hq = std::min<uint32_t>(ts->m_layer[0].m_slots, kSlotsPerFrame);
    // The second layer gets only what the first leaves of the frame: with 48 slots, layers of 40
    // and 20 become 40 and 8.
    const uint32_t lq = std::min<uint32_t>(ts->m_layer[1].m_slots, kSlotsPerFrame - hq);
    const uint32_t slots = hq + lq;

    std::vector<uint8_t> buf(kFrameBytes, 0xFF);
    const BasicInfo info = BuildBasicInfo(tmcc.m_switchOn, *ts);
    // Written once for the whole run: the loop below replaces only the first 188 bytes of each
    // packet, so the information and the 0xFF after it last from frame to frame.
    for (int k = 0; k < kSlotsPerFrame; ++k) std::memcpy(&buf[k * kMuxPacketSize + 188], info.data(), info.size());
    buf[188] |= kBasicFrameStart;

    int rc = kOk;
    for (uint32_t i = 0; i < m_total; ++i) {
        buf[188] |= kBasicSuperFrameStart;
        for (int f = 0; f < kFramesPerSuperFrame; ++f) {
            for (uint32_t k = 0; k < slots; ++k) {
                // The first hq packets of a frame come from layer 0, the others from layer 1.
                const uint8_t* pkt = source.Next(k < hq ? 0 : 1, rc);
                if (!pkt) return rc;
                std::memcpy(&buf[k * kMuxPacketSize], pkt, 188);
            }
            // Only the slots of this TS are written, so 10 slots make a frame of 10 packets, not a
            // full one.
            if (!out.Write(buf.data(), size_t(slots) * kMuxPacketSize)) {
                m_ui.ShowMessage(BoxKind::Error, msg::kErrCannotWrite);
                return kErrCannotWrite;
            }
            // The super-frame mark belongs to frame 0 alone; it is cleared after that frame is
            // written and set again for the next super-frame.
            if (f == 0) buf[188] &= static_cast<uint8_t>(~kBasicSuperFrameStart);
            if (Cancelled()) return kErrCancelled;
        }
        SuperFrameDone(i);
    }
    return kOk;
}

}  // namespace plexor
