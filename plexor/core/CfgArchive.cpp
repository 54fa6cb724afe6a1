/*
 * Writes and reads one byte stream, with matching methods on both sides so that a single walk over
 * a model can serve either direction. The writer appends to a vector; the reader moves m_pos on
 * through Get, or by a whole block once CouldHold has confirmed that it fits. Both sides number
 * classes and objects by the same steps, so a change to the counting on one side would make later
 * class references point elsewhere on the other.
 */
#include "plexor/core/CfgArchive.h"

#include <cstring>

namespace plexor {

namespace {

constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000;
constexpr uint16_t kSchema = 1;

}  // namespace

void CfgWriter::Put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void CfgWriter::String(std::string& s) {
    const size_t n = s.size();
    if (n < 0xFF) {
        Put(uint32_t(n), 1);
    } else if (n < 0xFFFE) {
        // The two-byte form stops below FFFE because the reader takes FFFE as a marker and FFFF as
        // the sign of a four-byte length.
        Put(0xFF, 1);
        Put(uint32_t(n), 2);
    } else {
        Put(0xFF, 1);
        Put(0xFFFF, 2);
        Put(uint32_t(n), 4);
    }
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
}

void CfgWriter::Count(uint32_t& n) {
    if (n < 0xFFFF) {
        Put(n, 2);
    } else {
        Put(0xFFFF, 2);
        Put(n, 4);
    }
}

void CfgWriter::WordArray(std::vector<uint16_t>& v) {
    uint32_t n = static_cast<uint32_t>(v.size());
    Count(n);
    for (uint16_t w : v) Put(w, 2);
}

void CfgWriter::ByteArray(std::vector<uint8_t>& v) {
    uint32_t n = static_cast<uint32_t>(v.size());
    Count(n);
    m_bytes.insert(m_bytes.end(), v.begin(), v.end());
}

void CfgWriter::Object(const char* className) {
    auto it = m_classes.find(className);
    if (it == m_classes.end()) {
        const size_t len = std::strlen(className);
        Put(kNewClassTag, 2);
        Put(kSchema, 2);
        Put(uint32_t(len), 2);
        m_bytes.insert(m_bytes.end(), className, className + len);
        // The class takes an index and its object the next one. Two objects of a first class use 1
        // (class), 2 and 3, the second being written as 8001; a second class then gets 4.
        m_classes.emplace(className, m_next++);
    } else if (it->second < kBigObjectTag) {
        // Index 7FFF is left to the long form, since 8000 | 7FFF would read as the new-class tag.
        Put(kClassTag | it->second, 2);
    } else {
        Put(kBigObjectTag, 2);
        Put(kBigClassTag | it->second, 4);
    }
    ++m_next;  // the object's own index
}

uint32_t CfgReader::Get(int n) {
    // m_pos never passes the end, so the subtraction cannot wrap.
    if (!m_ok || m_bytes.size() - m_pos < size_t(n)) {
        m_ok = false;
        return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t(m_bytes[m_pos + i]) << (8 * i);
    m_pos += size_t(n);
    return v;
}

bool CfgReader::CouldHold(uint64_t count, uint64_t minBytes) const {
    // Dividing the bytes left avoids an overflow in count * minBytes. With 7 bytes left and items
    // of 2, a count of 3 passes and 4 does not.
    return m_ok && count <= (m_bytes.size() - m_pos) / (minBytes ? minBytes : 1);
}

void CfgReader::String(std::string& s) {
    uint32_t n = Get(1);
    if (n == 0xFF) {
        n = Get(2);
        if (n == 0xFFFF) n = Get(4);
        else if (n == 0xFFFE) m_ok = false;  // a wide-character marker: not in these files
    }
    // Also false after an earlier failure, in which case s keeps its old value.
    if (!CouldHold(n, 1)) {
        m_ok = false;
        return;
    }
    s.assign(reinterpret_cast<const char*>(m_bytes.data() + m_pos), n);
    m_pos += n;
}

void CfgReader::Count(uint32_t& n) {
    n = Get(2);
    if (n == 0xFFFF) n = Get(4);
}

void CfgReader::WordArray(std::vector<uint16_t>& v) {
    uint32_t n = 0;
    Count(n);
    if (!CouldHold(n, 2)) {
        m_ok = false;
        return;
    }
    v.resize(n);
    for (auto& w : v) w = static_cast<uint16_t>(Get(2));
}

void CfgReader::ByteArray(std::vector<uint8_t>& v) {
    uint32_t n = 0;
    Count(n);
    if (!CouldHold(n, 1)) {
        m_ok = false;
        return;
    }
    v.assign(m_bytes.begin() + ptrdiff_t(m_pos), m_bytes.begin() + ptrdiff_t(m_pos + n));
    m_pos += n;
}

void CfgReader::Object(const char* className) {
    if (m_classOf.empty()) m_classOf.emplace_back();  // index 0: no object
    const uint16_t tag = static_cast<uint16_t>(Get(2));
    if (!m_ok) return;
    std::string name;
    if (tag == kNewClassTag) {
        Get(2);  // any schema is accepted
        const uint32_t len = Get(2);
        if (!CouldHold(len, 1)) {
            m_ok = false;
            return;
        }
        name.assign(reinterpret_cast<const char*>(m_bytes.data() + m_pos), len);
        m_pos += len;
        m_classOf.push_back(name);
    } else {
        uint32_t index;
        if (tag == kBigObjectTag) {
            const uint32_t big = Get(4);
            if (!(big & kBigClassTag)) m_ok = false;
            index = big & ~kBigClassTag;
        } else {
            if (!(tag & kClassTag)) m_ok = false;
            index = tag & ~kClassTag;
        }
        // An empty name marks index 0 or an object, neither of which can stand for a class.
        if (!m_ok || index >= m_classOf.size() || m_classOf[index].empty()) {
            m_ok = false;
            return;
        }
        name = m_classOf[index];
    }
    if (name != className) {
        m_ok = false;
        return;
    }
    m_classOf.emplace_back();  // the object's own index
}

}  // namespace plexor
