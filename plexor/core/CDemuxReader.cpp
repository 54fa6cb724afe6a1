/*
 * Reads the configuration periods of a recorded stream into a document's time line. Open finds the
 * packet size and the first super-frame with Probe, then reads the period at super-frame 0; each
 * NextPeriod call appends the one that follows. ReadPeriod does the decoding for both, and
 * FirstByte turns a super-frame and packet number into a file position using the grid Probe found.
 * m_atEnd stops NextPeriod once the file is used up.
 */
#include "plexor/core/CDemuxReader.h"

#include <sys/stat.h>

#include <vector>

#include "plexor/core/PlexorMessages.h"
#include "plexor/core/CTsFileProbe.h"
#include "plexor/core/PlexorResult.h"
#include "plexor/core/TmccInfo.h"

namespace plexor {

namespace {

constexpr uint32_t kSuperFrameSearch = 156672;  // two 204-byte super-frames
// Frame bytes of frame 0: 1B 95 in slots 0 and 1, A3 40 in slots 10 and 11.
constexpr uint8_t kFrameSync[2] = {0x1B, 0x95};
constexpr uint8_t kFirstFrameEnd[2] = {0xA3, 0x40};

}  // namespace

// A failure after the file has been opened closes it again and sets m_atEnd, so NextPeriod refuses
// to go on.
int CDemuxReader::Open(const std::string& path, CBsFileInfo& doc, IPlexorUi& ui) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        ui.ShowMessage(BoxKind::Error, msg::WithPath(msg::kFileNotFound, path));
        return kErrFileNotOpen;
    }
    if (!S_ISREG(st.st_mode) || !m_file.OpenRead(path)) {
        ui.ShowMessage(BoxKind::Error, msg::kInputNotOpen);
        return kErrFileNotOpen;
    }
    m_fileSize = static_cast<uint64_t>(st.st_size);
    m_atEnd = false;
    uint32_t size = 0, offset = 0;
    if (int rc = Probe(size, offset); rc != kOk) {
        m_file.Close();
        m_atEnd = true;
        ui.ShowMessage(BoxKind::Error, msg::kCannotGetTmcc);
        return rc;
    }
    // FirstByte works from these two members, so they must be set before ReadPeriod runs.
    m_packetSize = size;
    m_dataOffset = offset;

    // The document is built aside, so a failed read leaves the caller's untouched. ReadPeriod has
    // then already shown its message, and none is added here.
    CBsFileInfo fresh(kModeDemux);
    fresh.m_path = path;
    fresh.m_fileSize = m_fileSize;
    fresh.m_packetSize = static_cast<uint16_t>(size);
    fresh.m_dataOffset = offset;
    if (int rc = ReadPeriod(0, fresh, ui); rc != kOk) {
        m_file.Close();
        m_atEnd = true;
        return rc;
    }
    doc = fresh;
    return kOk;
}

int CDemuxReader::Probe(uint32_t& packetSize, uint32_t& dataOffset) {
    // The packet size: the first 47 anywhere in the first super-frame's bytes that starts five packets
    // in a row.
    std::vector<uint8_t> head(kSuperFrameBytes);
    const long long got = m_file.ReadAt(0, head.data(), head.size());
    if (got <= 0) return kErrCannotRead;
    head.resize(size_t(got));
    uint16_t size = 0;
    uint32_t first = 0;
    if (!FindPacketGrid(head.data(), head.size(), head.size(), size, first)) return kErrCannotRead;
    packetSize = size;

    // The first super-frame: the frame bytes of frame 0 at slots 0, 1, 10 and 11.
    std::vector<uint8_t> area(kSuperFrameSearch + 11 * packetSize);
    const long long n = m_file.ReadAt(0, area.data(), area.size());
    if (n <= 0) return kErrCannotRead;
    const size_t have = size_t(n);
    // Every byte offset is tried. With 204-byte packets, slots 10 and 11 lie 2040 and 2244 bytes
    // past i; the second condition keeps those reads inside a short file.
    for (size_t i = 0; i < kSuperFrameSearch && i + 11 * packetSize < have; ++i) {
        if (area[i] == kFrameSync[0] && area[i + packetSize] == kFrameSync[1] &&
            area[i + 10 * packetSize] == kFirstFrameEnd[0] && area[i + 11 * packetSize] == kFirstFrameEnd[1]) {
            dataOffset = static_cast<uint32_t>(i);
            return kOk;
        }
    }
    return kErrCannotRead;
}

// The index counts packets through the whole super-frame, not within one frame. With a data offset
// of 1000 and 204-byte packets, packet 10 of super-frame 0 is at 1000 + 2040 = 3040. The size is
// the one taken in Open, so bytes appended later are not seen.
bool CDemuxReader::FirstByte(uint64_t sf, uint32_t index, uint8_t& b) {
    const uint64_t pos = m_dataOffset + sf * SuperFrameBytes() + uint64_t(index) * m_packetSize;
    return pos < m_fileSize && m_file.ReadAt(pos, &b, 1) == 1;
}

// Decodes the configuration at super-frame start, measures how long it lasts and adds it to doc.
// The error returns all come before the first change to doc, and each shows its own message.
int CDemuxReader::ReadPeriod(uint64_t start, CBsFileInfo& doc, IPlexorUi& ui) {
    auto cannotGet = [&ui] {
        ui.ShowMessage(BoxKind::Error, msg::kCannotGetTmcc);
        return kErrCannotRead;
    };
    // The information: the first byte of slots 2 to 9 of each frame, the first 48 of the 64 bytes.
    uint8_t sync[4];
    if (!FirstByte(start, 0, sync[0]) || !FirstByte(start, 1, sync[1]) || !FirstByte(start, 10, sync[2]) ||
        !FirstByte(start, 11, sync[3]) || sync[0] != kFrameSync[0] || sync[1] != kFrameSync[1] ||
        sync[2] != kFirstFrameEnd[0] || sync[3] != kFirstFrameEnd[1]) {
        return cannotGet();
    }
    TmccInfo info{};
    // Six frames of eight bytes give the 48: frame 2, slot 5 has j = 3 and lands in info[19].
    for (int f = 0; f < 6; ++f) {
        for (int j = 0; j < 8; ++j) {
            if (!FirstByte(start, uint32_t(f * kSlotsPerFrame + 2 + j), info[size_t(f * 8 + j)])) return cannotGet();
        }
    }
    const DecodedTmcc tmcc = ParseTmccInfo(info);

    // The period lasts while the order of change stays; a new order goes out two super-frames before
    // its configuration takes effect.
    const uint64_t limitSf = m_dataOffset > kTmccSearchLimit ? 0 : (kTmccSearchLimit - m_dataOffset) / SuperFrameBytes();
    // Starts at 1 because super-frame start itself has just been decoded.
    uint64_t count = 1;
    for (;;) {
        const uint64_t sf = start + count;
        if (sf >= limitSf) {
            // With a limit of 1000 super-frames, a period from 0 arrives here with count 1000 and
            // takes the whole file as its length. One from 400 arrives with count 600 and fails.
            if (count < limitSf) return cannotGet();
            ui.ShowMessage(BoxKind::Error, msg::kOver2G);
            count = (m_fileSize - m_dataOffset) / SuperFrameBytes();
            m_atEnd = true;
            break;
        }
        uint8_t b[3];
        if (!FirstByte(sf, 0, b[0]) || !FirstByte(sf, 1, b[1]) || !FirstByte(sf, 2, b[2])) {
            m_atEnd = true;  // the period runs to the end of the file
            break;
        }
        if (b[0] != kFrameSync[0] || b[1] != kFrameSync[1]) return cannotGet();
        // Slot 2 of frame 0 carries the first information byte, whose top five bits are the order.
        // If it changes at super-frame 100 of a period from 0, the length becomes 102, and
        // NextPeriod starts there.
        if ((b[2] >> 3) != tmcc.order) {
            count += kAnnounceAhead;
            break;
        }
        ++count;
    }
    // Checked before the casts, since the element's fields take 32-bit values.
    if (count > UINT32_MAX || start > UINT32_MAX) return cannotGet();
    const auto length = static_cast<uint32_t>(count);

    CTmccElement t;
    t.m_start = static_cast<uint32_t>(start);
    t.m_duration = length;
    t.m_order = tmcc.order;
    std::copy(std::begin(tmcc.relTs), std::end(tmcc.relTs), t.m_slotMap);
    t.m_switchOn = tmcc.switchOn;
    t.m_upLink = tmcc.upLink;
    t.m_extFlag = tmcc.extFlag;
    std::copy(std::begin(tmcc.extField), std::end(tmcc.extField), t.m_extField);
    CTmccList& list = doc.m_tmccList;
    list.AddTmcc(t);

    RelativeTsRecord table[kLanes];
    RelativeTsTable(tmcc, table);
    for (int r = 0; r < kLanes; ++r) {
        const RelativeTsRecord& rec = table[r];
        // A relative number without slots, or with the identifier 0xFFFF, gets no element.
        if (rec.slots == 0 || rec.tsId == 0xFFFF) continue;
        CTsElement ts;
        ts.m_kind = kModeDemux;
        ts.m_start = t.m_start;
        ts.m_duration = length;
        ts.m_contractSlots = rec.slots;
        ts.m_tsId = rec.tsId;
        ts.m_layer[0] = CTsLayer{rec.first.code, rec.first.slots};
        ts.m_layer[1] = CTsLayer{rec.second.code, rec.second.slots};
        ts.m_packetSize = static_cast<uint16_t>(m_packetSize);
        ts.m_startOffset = m_dataOffset;
        ts.SetRateFromSlots();
        // In a model read from a stream the relative number is the stream's; nothing renumbers it.
        ts.m_relativeNo = r;
        list.PlaceTs(ts);
    }
    return kOk;
}

// Running out of periods returns kErrNoTmcc without a message, while a failure inside ReadPeriod
// has already shown one.
int CDemuxReader::NextPeriod(CBsFileInfo& doc, IPlexorUi& ui) {
    CTmccElement* last = doc.m_tmccList.Last();
    if (m_atEnd || !last || !m_file.IsOpen()) return kErrNoTmcc;
    // Added in 64 bits, so the sum cannot wrap before ReadPeriod checks its range.
    const uint64_t next = uint64_t(last->m_start) + last->m_duration;
    uint8_t b;
    if (!FirstByte(next, 0, b)) {
        m_atEnd = true;
        return kErrNoTmcc;
    }
    // Taken before the addition, so it becomes the new element's index: 3 existing ones give
    // cursor 3.
    const int count = doc.m_tmccList.Count();
    // Reading into a copy keeps the caller's time line whole if the period cannot be read.
    CBsFileInfo grown = doc;
    if (int rc = ReadPeriod(next, grown, ui); rc != kOk) return rc;
    doc.m_tmccList = grown.m_tmccList;
    doc.m_tmccList.m_cursor = count;  // on the new configuration
    return kOk;
}

}  // namespace plexor
