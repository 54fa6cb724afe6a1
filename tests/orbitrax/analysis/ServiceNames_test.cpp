// Service names for the command line: SDT service descriptors and VCT short names, and DVB text.

#include "orbitrax/analysis/ServiceNames.h"

#include <gtest/gtest.h>

#include "tests/support/StreamBuilder.h"

namespace orbitrax::analysis {
namespace {

using test::Bytes;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// One service loop entry with a service descriptor (EN 300 468 5.2.3, 6.2.33).
Bytes SdtService(uint16_t id, const Bytes& provider, const Bytes& name) {
    // The length byte counts what follows it: the service type, two string lengths and both
    // strings. "Provider" and "Service number 1" give 3 + 8 + 16 = 27. As it is one byte, the two
    // strings together may take at most 252.
    Bytes d = {0x48, uint8_t(3 + provider.size() + name.size()), 0x01, uint8_t(provider.size())};
    d.insert(d.end(), provider.begin(), provider.end());
    d.push_back(uint8_t(name.size()));
    d.insert(d.end(), name.begin(), name.end());
    // The shift binds tighter than the OR, so the last two bytes hold the descriptor loop length
    // under the flag bits: a 29-byte descriptor gives 0x80, 0x1D.
    Bytes s = {uint8_t(id >> 8), uint8_t(id), 0xFC, uint8_t(0x80 | d.size() >> 8), uint8_t(d.size())};
    s.insert(s.end(), d.begin(), d.end());
    return s;
}

// One VCT channel (A/65 6.3.1): short name, numbers, program_number, no descriptors.
Bytes VctChannel(const std::u16string& name, uint16_t program) {
    Bytes c;
    // The name field has a fixed width of seven UTF-16 units, high byte first. "KABC" fills 8 of
    // its 14 bytes and zeros the other 6; a longer name is cut.
    for (int i = 0; i < 7; ++i) {
        const char16_t u = i < int(name.size()) ? name[size_t(i)] : 0;
        c.push_back(uint8_t(u >> 8));
        c.push_back(uint8_t(u));
    }
    // These 18 bytes bring the channel to 32. program_number must stay in bytes 10 and 11 of this
    // run, since the names are looked up by it.
    c.insert(c.end(), {0xF0, 0x04, 0x01, 0x04, 0, 0, 0, 0, 0, 1, uint8_t(program >> 8), uint8_t(program), 0x0D,
                       0xC2, 0, 1, 0xFC, 0x00});
    return c;
}

TEST(ServiceNames, ReadsSdtServicesAcrossPacketsAndVctChannels) {
    Bytes body = {0x00, 0x01, 0xFF};  // original_network_id, reserved
    for (uint16_t id = 1; id <= 12; ++id) {  // long enough to span packets
        const Bytes s = SdtService(id, Text("Provider"), Text("Service number " + std::to_string(id)));
        body.insert(body.end(), s.begin(), s.end());
    }
    // Packetize takes the counter by reference, so the VCT packets carry on where the SDT packets
    // stop. Starting at 3 shows that the first packet seen need not have counter 0.
    uint8_t cc = 3;
    std::vector<test::Packet> packets = test::Packetize(0x11, test::Section(0x42, 1, 0, body), cc);
    ASSERT_GT(packets.size(), 1u);
    Bytes vct = {0x00, 2};  // protocol_version, num_channels_in_section
    for (const Bytes& c : {VctChannel(u"KABC", 3), VctChannel(u"WXYZ-HD", 4)}) vct.insert(vct.end(), c.begin(), c.end());
    vct.insert(vct.end(), {0xFC, 0x00});  // additional descriptors
    const std::vector<test::Packet> psip = test::Packetize(0x1FFB, test::Section(0xC8, 1, 0, vct), cc);
    packets.insert(packets.end(), psip.begin(), psip.end());

    ServiceNames names(ts::StreamType::Dvb);
    for (const test::Packet& p : packets) names.AddPacket(std::span<const uint8_t, 188>(p.data(), 188));
    const auto& n = names.Names();
    ASSERT_EQ(n.size(), 12u);  // 3 and 4 are both services and channels
    EXPECT_EQ(n.at(1).service, "Service number 1");
    EXPECT_EQ(n.at(12).service, "Service number 12");
    EXPECT_EQ(n.at(12).provider, "Provider");
    // The SDT had named this id "Service number 3". The VCT packets are fed later, and their short
    // name takes its place.
    EXPECT_EQ(n.at(3).service, "KABC");
    EXPECT_EQ(n.at(4).service, "WXYZ-HD");
}

TEST(ServiceNames, PacketsOutOfStepLoseTheSectionOnly) {
    const Bytes body = [] {
        Bytes b = {0x00, 0x01, 0xFF};
        for (uint16_t id = 1; id <= 12; ++id) {
            const Bytes s = SdtService(id, Text("P"), Text("A rather long service name " + std::to_string(id)));
            b.insert(b.end(), s.begin(), s.end());
        }
        return b;
    }();
    uint8_t cc = 0;
    std::vector<test::Packet> packets = test::Packetize(0x11, test::Section(0x42, 1, 0, body), cc);
    // With at least three packets, erasing the second leaves both the start and the end of the
    // section, so the gap lies inside it.
    ASSERT_GT(packets.size(), 2u);
    packets.erase(packets.begin() + 1);  // the section cannot complete
    ServiceNames names(ts::StreamType::Dvb);
    for (const test::Packet& p : packets) names.AddPacket(std::span<const uint8_t, 188>(p.data(), 188));
    // The first packet alone holds complete service entries, yet none may show up: names are taken
    // from whole sections only.
    EXPECT_TRUE(names.Names().empty());
}

TEST(ServiceNames, DvbTextToUtf8) {
    struct Case {
        const char* name;
        Bytes text;
        ts::StreamType standard;
        // std::nullopt means the text was not decoded, which differs from "", the proper result
        // for empty text.
        std::optional<std::string> expected;
    } cases[] = {
        {"plain", Text("BBC ONE"), ts::StreamType::Dvb, "BBC ONE"},
        {"Latin-1 letters", {'C', 0xE9, 'l', 'i', 'n', 'e'}, ts::StreamType::Dvb, "C\xC3\xA9line"},
        {"table byte and emphasis dropped", {0x05, 0x86, 'A', 0x87, 'B', 0x8A}, ts::StreamType::Dvb, "AB"},
        {"three-byte table selector", {0x10, 0x00, 0x02, 'X'}, ts::StreamType::Dvb, "X"},
        {"UTF-8", {0x15, 0xE2, 0x82, 0xAC, 'x'}, ts::StreamType::Dvb, "\xE2\x82\xAC" "x"},
        {"broken UTF-8 replaced", {0x15, 0xE2, 'x'}, ts::StreamType::Dvb, "\xEF\xBF\xBDx"},
        {"empty", {}, ts::StreamType::Dvb, ""},
        {"ARIB ASCII", Text("NHK"), ts::StreamType::Arib, "NHK"},
        {"ARIB 8-unit code is not decoded", {0x1B, 0x24, 0x42, 0x46, 0x7C}, ts::StreamType::Arib, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the broken UTF-8 case 0xE2 calls for two continuation bytes but 'x' follows, so one
        // U+FFFD stands for the lone byte and 'x' is kept.
        EXPECT_EQ(DecodeSiText(c.text, c.standard), c.expected);
    }
}

}  // namespace
}  // namespace orbitrax::analysis
