/*
 * Converts a configuration document to and from its byte stream, and moves that stream to and from
 * disk. One set of templates walks the model in both directions, so the order of calls in them is
 * the file format: adding, dropping or moving a field changes how existing files are read.
 * Transfer runs the walk from the magic string to the lanes, and Objects handles the nested lists.
 * Read errors stick in the stream, so they are tested at a few points rather than after each
 * field. The file functions add the disk work and show the messages; the in-memory ones only
 * return a code.
 */
#include "plexor/core/CfgFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "plexor/core/CPlexorFile.h"
#include "plexor/core/CfgArchive.h"
#include "plexor/core/PlexorMessages.h"

namespace plexor {

namespace {

// Least bytes an object of each class takes in a file, so that a count the rest of the file cannot
// hold is refused before anything is built for it.
constexpr uint64_t kMinTmccBytes = 2 + 4 + 4 + 1 + 4 + 4 + 1 + 4 + 8 + 4 + 4 + 2 + 2;
// The terms follow TransferTs, with 2 for the shortest class reference, 1 for an empty path and 2
// for each empty array or list. They add up to 82, so with 1000 bytes left a count above 12 is
// refused. Keep them in step with the fields, as too high a sum would reject good files.
constexpr uint64_t kMinTsBytes = 2 + 4 + 4 + 1 + 2 + 2 + 4 + 2 + 4 + 4 + 4 + 4 + 4 + 1 + 8 + 4 + 16 + 8 + 2 + 2;
constexpr uint64_t kMinPcrBytes = 2 + 2 + 4 + 2 + 8;

// When reading, the four bytes are taken and dropped, whatever they hold.
template <class Io>
void Reserved(Io& io, uint32_t value = 0) {
    io.Dword(value);
}

// The sign travels as its bit pattern: -1 is stored as FFFFFFFF and comes back as -1.
template <class Io>
void Dword(Io& io, int32_t& v) {
    uint32_t u = static_cast<uint32_t>(v);
    io.Dword(u);
    v = static_cast<int32_t>(u);
}

template <class Io>
void Qword(Io& io, uint64_t& v) {  // low half first
    uint32_t lo = static_cast<uint32_t>(v), hi = static_cast<uint32_t>(v >> 32);
    io.Dword(lo);
    io.Dword(hi);
    v = (uint64_t(hi) << 32) | lo;
}

// A list of objects of one class: its count, then each object's class reference and body. A reader
// makes the elements as it goes and stops at the first failure.
template <class Io, class List, class Body>
void Objects(Io& io, List& list, const char* className, uint64_t minBytes, Body body) {
    uint32_t n = static_cast<uint32_t>(list.size());
    io.Count(n);
    if constexpr (Io::kReading) {
        // Must come before the loop, as the count is read from the file and decides how many
        // elements are made.
        if (!io.CouldHold(n, minBytes)) return io.Fail();
        list.clear();
        for (uint32_t i = 0; i < n && io.Ok(); ++i) {
            io.Object(className);
            // If the class reference failed, this still adds an element filled with zeros before
            // the loop ends. A list from a failed read is therefore not usable, and LoadCfg throws
            // the whole document away.
            body(list.emplace_back());
        }
    } else {
        for (auto& item : list) {
            io.Object(className);
            body(item);
        }
    }
}

template <class Io>
void TransferPcr(Io& io, CPcrObject& p) {
    io.Word(p.m_pid);
    io.Dword(p.m_refIndex);
    // The file holds this value as a WORD, so it goes through a 16-bit copy.
    uint16_t slots = static_cast<uint16_t>(p.m_slots);
    io.Word(slots);
    p.m_slots = slots;
    Qword(io, p.m_refPcr);
}

template <class Io>
void TransferTs(Io& io, CTsElement& ts) {
    Dword(io, ts.m_kind);
    io.Dword(ts.m_start);
    io.String(ts.m_path);
    io.Word(ts.m_contractSlots);
    io.Word(ts.m_tsId);
    io.Dword(ts.m_initialDelay);
    io.Word(ts.m_packetSize);
    io.Dword(ts.m_duration);
    io.Dword(ts.m_startOffset);
    io.Dword(ts.m_rateNum);
    io.Dword(ts.m_rateDen);
    io.Dword(ts.m_switchOn);
    io.Byte(ts.m_upLink);
    Qword(io, ts.m_fileSize);
    io.Dword(ts.m_dummy);
    for (auto& layer : ts.m_layer) {
        Dword(io, layer.m_mode);
        io.Dword(layer.m_slots);
    }
    io.Dword(ts.m_reserved[0]);
    io.Dword(ts.m_reserved[1]);
    io.WordArray(ts.m_lqPids);
    Objects(io, ts.m_pcrRefs, "CPcrObject", kMinPcrBytes, [&io](CPcrObject& p) { TransferPcr(io, p); });
}

template <class Io>
void TransferTmcc(Io& io, CTmccElement& t) {
    io.Dword(t.m_start);
    io.Dword(t.m_duration);
    io.Byte(t.m_order);
    io.Dword(t.m_reserved);
    io.Dword(t.m_switchOn);
    io.Byte(t.m_upLink);
    io.Dword(t.m_extFlag);
    for (auto& w : t.m_extField) io.Word(w);
    Reserved(io);
    Reserved(io);
    // The map and the tally are fixed arrays in memory but counted arrays in the file, hence the
    // copies.
    std::vector<uint8_t> map(std::begin(t.m_slotMap), std::end(t.m_slotMap));
    io.ByteArray(map);
    std::vector<uint16_t> tally(std::begin(t.m_modeTally), std::end(t.m_modeTally));
    io.WordArray(tally);
    if constexpr (Io::kReading) {
        // The sizes are checked before copying because the targets are fixed: a longer array would
        // run past them and a shorter one would leave old entries behind.
        if (map.size() != kSlotsPerFrame || tally.size() != 8) return io.Fail();
        std::copy(map.begin(), map.end(), t.m_slotMap);
        std::copy(tally.begin(), tally.end(), t.m_modeTally);
    }
}

// 0, or a CfgResult.
template <class Io>
int Transfer(Io& io, CBsFileInfo& doc) {
    // Preset for the writer; a reader overwrites it. A string that cannot be read counts as bad
    // data, a different one as a bad format.
    std::string magic = kCfgMagic;
    io.String(magic);
    if (!io.Ok()) return kCfgBadData;
    if (magic != kCfgMagic) return kCfgBadFormat;
    uint32_t version = kCfgVersion;
    // The version is read to keep the position, and its value does not affect the rest of the
    // walk.
    io.Dword(version);
    Dword(io, doc.m_mode);
    // Ok() is tested first so that a file cut off before the mode is reported as bad data, not as
    // a bad format.
    if (io.Ok() && doc.m_mode != kModeMux && doc.m_mode != kModeSTmcc && doc.m_mode != kModeMuxSTmcc) {
        return kCfgBadFormat;
    }
    io.String(doc.m_path);
    io.Dword(doc.m_dataOffset);
    io.Word(doc.m_packetSize);
    io.Dword(doc.m_reserved);
    Reserved(io);
    Reserved(io);

    CTmccList& list = doc.m_tmccList;
    std::vector<CTmccElement> configs;
    // When writing, the configurations are copied out first, since Objects needs a container it
    // can walk.
    if constexpr (!Io::kReading) {
        for (int i = 0; i < list.Count(); ++i) configs.push_back(list.At(i));
    }
    Objects(io, configs, "CTmccElement", kMinTmccBytes, [&io](CTmccElement& t) { TransferTmcc(io, t); });

    uint32_t lanes = kLanes;
    io.Count(lanes);
    // The lanes are a fixed set, so any other count is refused instead of being read in part.
    if (io.Ok() && lanes != kLanes) return kCfgBadData;
    for (int lane = 0; lane < kLanes && io.Ok(); ++lane) {
        io.Object("CTsList");
        Objects(io, list.Lanes().Lane(lane).m_items, "CTsElement", kMinTsBytes,
                [&io](CTsElement& ts) { TransferTs(io, ts); });
    }
    if (!io.Ok()) return kCfgBadData;
    // Done only after the whole stream has been read without error, so no configuration from a
    // broken file is linked.
    if constexpr (Io::kReading) {
        for (const auto& t : configs) list.AddTmcc(t);  // links each to the shared lanes
    }
    return kCfgOk;
}

const char* MessageOf(int rc) { return rc == kCfgBadFormat ? msg::kCfgBadFormat : msg::kCfgReadFailed; }

}  // namespace

std::vector<uint8_t> SaveCfg(const CBsFileInfo& doc) {
    CfgWriter w;
    CBsFileInfo copy(doc);  // the walk takes its model by reference in both directions
    Transfer(w, copy);
    return w.Bytes();
}

// Reads no further than the magic string, so a true result says nothing about the rest of the
// data.
bool LooksLikeCfg(std::span<const uint8_t> bytes) {
    CfgReader r(bytes);
    std::string magic;
    r.String(magic);
    return r.Ok() && magic == kCfgMagic;
}

int LoadCfg(std::span<const uint8_t> bytes, CBsFileInfo& doc) {
    try {
        CfgReader r(bytes);
        // The walk fills a separate document, and doc is assigned only on success. A file that
        // fails to parse leaves the caller's document as it was.
        CBsFileInfo loaded(kModeMux);
        if (int rc = Transfer(r, loaded); rc != kCfgOk) return rc;
        doc = loaded;
        // Neither the file size nor the cursor is part of the stream, so both start again from 0.
        doc.m_fileSize = 0;
        doc.m_tmccList.m_cursor = 0;
        return kCfgOk;
    } catch (const std::bad_alloc&) {
        return kCfgBadData;
    }
}

int SaveCfgFile(const std::string& path, const CBsFileInfo& doc, IPlexorUi& ui) {
    const std::vector<uint8_t> bytes = SaveCfg(doc);
    // The temporary file is made beside the target so that the rename stays within one directory
    // and replaces the old file in one step. Until then a failed save leaves the old configuration
    // untouched.
    std::string tmpl = path + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    bool ok = fd >= 0;
    if (ok) {
        ::fchmod(fd, 0644);
        size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w < 0 && errno == EINTR) continue;
            // A write of 0 bytes counts as a failure, as retrying it could loop without end.
            ok = w > 0;
            if (ok) done += size_t(w);
        }
        // close stands first in the condition so that it runs even after a failed write. Its own
        // result counts too, because a write error may show up only there.
        ok = ::close(fd) == 0 && ok;
        ok = ok && std::rename(tmpl.c_str(), path.c_str()) == 0;
        if (!ok) ::unlink(tmpl.c_str());
    }
    if (!ok) {
        ui.ShowMessage(BoxKind::Error, msg::WithPath(msg::kCfgSaveFailed, path));
        return kCfgBadData;
    }
    return kCfgOk;
}

int LoadCfgFile(const std::string& path, CBsFileInfo& doc, IPlexorUi& ui) {
    std::vector<uint8_t> bytes;
    CPlexorFile f;
    struct stat st {};
    // Only a regular file has a size that can be used for the buffer below.
    bool ok = f.OpenRead(path) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        try {
            bytes.resize(static_cast<size_t>(st.st_size));
            // The read must give exactly the size reported by stat, so a file that has become
            // shorter in between is refused.
            ok = f.Read(bytes.data(), bytes.size()) == static_cast<long long>(bytes.size());
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        ui.ShowMessage(BoxKind::Error, msg::WithPath(msg::kCfgReadFailed, path));
        return kCfgBadData;
    }
    const int rc = LoadCfg(bytes, doc);
    // LoadCfg shows nothing itself, so a failure gives one message here.
    if (rc != kCfgOk) ui.ShowMessage(BoxKind::Error, msg::WithPath(MessageOf(rc), path));
    return rc;
}

}  // namespace plexor
