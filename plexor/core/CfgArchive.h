#pragma once
// The binary object stream of configuration files: little-endian BYTE, WORD and DWORD values, strings
// and counts in their short or long forms, and objects introduced by a class reference. A class is
// named in full the first time (FFFF, schema, name) and by its running index after that (8000 | index,
// or 7FFF and a DWORD with bit 31 set once the index no longer fits 15 bits); classes and objects share
// one running index from 1.
//
// The reader never reads past its span and never allocates more than the bytes left could hold. The
// first failure sticks: later reads give zero, so a caller checks once at the end.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace plexor {

class CfgWriter {
public:
    static constexpr bool kReading = false;

    void Byte(uint8_t& v) { Put(v, 1); }
    void Word(uint16_t& v) { Put(v, 2); }
    void Dword(uint32_t& v) { Put(v, 4); }
    void String(std::string& s);
    void Count(uint32_t& n);
    void WordArray(std::vector<uint16_t>& v);
    void ByteArray(std::vector<uint8_t>& v);
    // The class reference of the next object.
    void Object(const char* className);
    bool Ok() const { return true; }
    void Fail() {}

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    void Put(uint32_t v, int n);

    std::vector<uint8_t> m_bytes;
    std::map<std::string, uint32_t> m_classes;
    uint32_t m_next = 1;
};

class CfgReader {
public:
    static constexpr bool kReading = true;

    explicit CfgReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    void Byte(uint8_t& v) { v = static_cast<uint8_t>(Get(1)); }
    void Word(uint16_t& v) { v = static_cast<uint16_t>(Get(2)); }
    void Dword(uint32_t& v) { v = Get(4); }
    void String(std::string& s);
    void Count(uint32_t& n);
    void WordArray(std::vector<uint16_t>& v);
    void ByteArray(std::vector<uint8_t>& v);
    // Reads a class reference; anything but a new object of `className` fails the read (the files hold
    // each object once, so a reference to an earlier object, or to none, is malformed).
    void Object(const char* className);
    bool Ok() const { return m_ok; }
    void Fail() { m_ok = false; }
    // Whether `count` items of at least `minBytes` each could still follow.
    bool CouldHold(uint64_t count, uint64_t minBytes) const;
    bool AtEnd() const { return m_pos == m_bytes.size(); }

private:
    uint32_t Get(int n);

    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    bool m_ok = true;
    std::vector<std::string> m_classOf;  // by running index; empty for objects
};

}  // namespace plexor
