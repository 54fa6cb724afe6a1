#include "orbitrax/analysis/ServiceNames.h"

#include "orbitrax/analysis/ByteView.h"
#include "orbitrax/analysis/PacketReader.h"
#include "ts/PacketView.h"
#include "ts/Section.h"

namespace orbitrax::analysis {

namespace {

constexpr uint16_t kSdtPid = 0x11;
constexpr uint16_t kPsipPid = 0x1FFB;
constexpr uint8_t kSdtActual = 0x42;
constexpr uint8_t kTvct = 0xC8, kCvct = 0xC9;
constexpr uint8_t kServiceDescriptor = 0x48;
constexpr size_t kCrcBytes = 4;

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Valid UTF-8 kept, anything else replaced (the names end up in JSON).
std::string CleanUtf8(std::span<const uint8_t> s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const uint8_t b = s[i];
        const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        bool ok = n > 0 && i + n <= s.size();
        for (size_t k = 1; ok && k < n; ++k) ok = (s[i + k] & 0xC0) == 0x80;
        if (ok && (n > 1 || b >= 0x20)) {
            out.append(reinterpret_cast<const char*>(&s[i]), n);
            i += n;
        } else {
            if (b >= 0x20) AppendUtf8(out, 0xFFFD);
            ++i;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> DecodeSiText(std::span<const uint8_t> text, ts::StreamType standard) {
    if (standard == ts::StreamType::Arib) {
        for (uint8_t b : text)
            if (b < 0x20 || b >= 0x7F) return std::nullopt;
        return std::string(text.begin(), text.end());
    }
    if (text.empty()) return std::string();
    size_t at = 0;
    bool utf8 = false;
    if (text[0] < 0x20) {
        utf8 = text[0] == 0x15;
        at = text[0] == 0x10 ? 3 : text[0] == 0x1F ? 2 : 1;
    }
    if (at >= text.size()) return std::string();
    text = text.subspan(at);
    if (utf8) return CleanUtf8(text);
    std::string out;
    for (uint8_t b : text) {
        if (b < 0x20 || (b >= 0x7F && b < 0xA0)) continue;  // control codes and emphasis marks
        AppendUtf8(out, b);
    }
    return out;
}

void ServiceNames::AddPacket(std::span<const uint8_t, 188> bytes) {
    const ts::PacketView packet{std::span<const uint8_t>(bytes)};
    const uint16_t pid = packet.Pid();
    if (pid != kSdtPid && pid != kPsipPid) return;
    if (packet.TransportError() || packet.Scrambling() != 0) return;
    const std::span<const uint8_t> payload = packet.Payload();
    if (payload.empty() || !packet.HasPayload()) return;
    Assembly& a = pid == kSdtPid ? m_sdt : m_vct;
    const uint8_t cc = packet.ContinuityCounter();
    if (!packet.PayloadUnitStart()) {
        if (a.active && cc == a.nextCc) Continue(a, payload);
        else a.active = false;
        a.nextCc = uint8_t((cc + 1) & 15);
        return;
    }
    const size_t pointer = payload[0];
    if (1 + pointer > payload.size()) {
        a.active = false;
        return;
    }
    if (a.active && cc == a.nextCc) Continue(a, payload.subspan(1, pointer));
    a.bytes.clear();
    a.active = true;
    a.nextCc = uint8_t((cc + 1) & 15);
    Continue(a, payload.subspan(1 + pointer));
}

// Appends payload to the section in hand and reads every section completed; stuffing ends the packet.
void ServiceNames::Continue(Assembly& a, std::span<const uint8_t> payload) {
    a.bytes.append(reinterpret_cast<const char*>(payload.data()), payload.size());
    for (;;) {
        if (a.bytes.empty() || uint8_t(a.bytes[0]) == ts::kStuffingTableId) {
            a.bytes.clear();
            return;
        }
        if (a.bytes.size() < ts::kSectionHeaderBytes) return;
        const size_t total = ts::SectionTotal(reinterpret_cast<const uint8_t*>(a.bytes.data()));
        if (a.bytes.size() < total) return;
        AddSection(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(a.bytes.data()), total));
        a.bytes.erase(0, total);
    }
}

void ServiceNames::AddSection(std::span<const uint8_t> s) {
    if (s.size() < ts::kSectionHeaderBytes || ts::SectionTotal(s.data()) != s.size()) return;
    if (s[0] == kSdtActual) ReadSdt(s);
    else if (s[0] == kTvct || s[0] == kCvct) ReadVct(s);
}

// service_id, flags, descriptors_loop_length; the service descriptor holds provider and service name.
void ServiceNames::ReadSdt(std::span<const uint8_t> s) {
    const ByteView v(s.data(), s.size() - kCrcBytes);
    for (size_t pos = 11; v.has(pos, 5);) {
        const uint16_t serviceId = v.u16(pos);
        const size_t loop = v.len12(pos + 3);
        const size_t end = pos + 5 + loop;
        for (size_t d = pos + 5; v.has(d, 2) && d + 2 + v.u8(d + 1) <= end;) {
            const size_t length = v.u8(d + 1);
            if (v.u8(d) == kServiceDescriptor && v.has(d + 2, length)) {
                const size_t providerLength = v.u8(d + 3);
                const size_t nameAt = d + 4 + providerLength;
                if (nameAt < d + 2 + length && nameAt + 1 + v.u8(nameAt) <= d + 2 + length) {
                    ServiceName& n = m_names[serviceId];
                    n.provider = DecodeSiText(s.subspan(d + 4, providerLength), m_standard);
                    n.service = DecodeSiText(s.subspan(nameAt + 1, v.u8(nameAt)), m_standard);
                }
            }
            d += 2 + length;
        }
        pos = end;
    }
}

// Each channel: short_name (seven UTF-16 code units), then program_number at record byte 24 and the
// descriptors' length in the low 10 bits of bytes 30 and 31.
void ServiceNames::ReadVct(std::span<const uint8_t> s) {
    const ByteView v(s.data(), s.size() - kCrcBytes);
    const int channels = v.u8(9);
    size_t pos = 10;
    for (int c = 0; c < channels && v.has(pos, 32); ++c) {
        std::string name;
        for (int k = 0; k < 7; ++k) {
            const uint16_t unit = v.u16(pos + 2 * size_t(k));
            if (unit == 0) break;
            AppendUtf8(name, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
        }
        m_names[v.u16(pos + 24)].service = name;
        pos += 32 + (v.u16(pos + 30) & 0x3FF);
    }
}

std::map<uint16_t, ServiceName> ReadServiceNames(PacketReader& reader, int64_t packets, ts::StreamType standard) {
    ServiceNames names(standard);
    if (reader.Rewind() < 0) return {};
    const uint8_t* unit = nullptr;
    for (int64_t i = 0; i < packets && reader.NextPacket(&unit) > 0; ++i)
        names.AddPacket(std::span<const uint8_t, 188>(unit, 188));
    return names.Names();
}

}  // namespace orbitrax::analysis
