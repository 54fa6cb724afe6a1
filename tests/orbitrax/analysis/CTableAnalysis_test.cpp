/*
 * Checks how packets and sections are sorted into a table of entries, using small transport
 * streams built in memory. The usual path writes the stream to a temporary file and runs two
 * passes over it: discovery learns the programs from the PAT and PMTs, then classification goes
 * over the same packets again and counts them into entries. A few tests hand packets straight to
 * the analysis or to the live driver, which moves between phases by itself. Results are looked up
 * by entry type and PID, and an entry names its parent by index in the table.
 */
#include "orbitrax/analysis/CTableAnalysis.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"
#include "orbitrax/analysis/CLiveAnalysis.h"
#include "orbitrax/analysis/CStreamAnalysis.h"

namespace orbitrax::analysis {
namespace {

using namespace EntryType;
using test::Bytes;
using test::Es;
using test::Packet;
using test::Stream;

// Both passes over the stream, as the file driver runs them.
std::unique_ptr<CTableAnalysis> Analyse(const Stream& s, ts::StreamType standard) {
    // BeginAnalysis has to come before the passes, because the standard decides how the same
    // packets are sorted. The checks here are EXPECT and not ASSERT, since a fatal assertion can
    // only be used in a function that returns void; after a failure the caller still gets the
    // object.
    auto t = std::make_unique<CTableAnalysis>();
    t->BeginAnalysis(standard);
    test::TempFile f(s.Units());
    PacketReader reader;
    EXPECT_EQ(reader.Open(f.Path()), 0);
    reader.SetPacketSize(188);
    EXPECT_EQ(RunTablePasses(reader, *t), 0);
    return t;
}

// A negative pid matches entries on whatever PID. The result keeps the order of the table, which
// tests rely on when they index it, and its pointers lead into the table itself, so the analysis
// must outlive them and not be begun again meanwhile.
std::vector<const StreamEntry*> All(const CTableAnalysis& t, uint16_t type, int pid = -1) {
    std::vector<const StreamEntry*> out;
    for (const StreamEntry& e : t.Entries()) {
        if (e.type == type && (pid < 0 || e.pid == pid)) out.push_back(&e);
    }
    return out;
}

// Reports a missing or duplicate entry without ending the test, then returns the first match, or
// null when there is none. A caller that needs the test to stop on a missing entry adds its own
// ASSERT_NE.
const StreamEntry* One(const CTableAnalysis& t, uint16_t type, int pid = -1) {
    auto all = All(t, type, pid);
    EXPECT_EQ(all.size(), 1u) << "type " << type << " pid " << pid;
    return all.empty() ? nullptr : all[0];
}

// Two programs: 1 (PMT 0x100: video 0x101 carrying the PCR, audio 0x102), 2 (PMT 0x200: video 0x201, PCR on 0x202).
Stream TwoPrograms(int rounds = 20) {
    // A round is exactly nine packets, and the index and rate checks depend on that: PAT, two
    // PMTs, PCR 0x101, PES on 0x101, 0x102 and 0x201, PCR 0x202 and a null packet. Adding or
    // moving a line here shifts the expected PCR positions.
    Stream s;
    for (int r = 0; r < rounds; ++r) {
        s.AddSection(0, test::PatSection(7, {{1, 0x100}, {2, 0x200}}));
        s.AddSection(0x100, test::PmtSection(1, 0x101, {{0x02, 0x101}, {0x04, 0x102}}));
        s.AddSection(0x200, test::PmtSection(2, 0x202, {{0x1B, 0x201}}));
        // 27,000,000 * r / 10 steps the 27 MHz clock by 2,700,000 ticks, or 100 ms, a round. The
        // last argument gives the packet a payload, so it counts for the video stream as well as
        // for the PCR.
        s.AddPcr(0x101, 27000000ull * r / 10, true);
        s.AddPes(0x101);
        s.AddPes(0x102);
        s.AddPes(0x201, true, 2);
        s.AddPcr(0x202, 1000 + 2700000ull * r);
        s.AddNulls(1);
    }
    return s;
}

TEST(CTableAnalysis, ProgramStructureAndCounts) {
    auto t = Analyse(TwoPrograms(), ts::StreamType::Mpeg2);
    ASSERT_TRUE(t->DiscoveryComplete());
    EXPECT_EQ(t->TransportStreamId(), 7);
    ASSERT_EQ(t->Programs().size(), 2u);
    EXPECT_EQ(t->Programs()[0].pcrPid, 0x101);
    // PCR PID 0x101 is also a stream listed in program 1's PMT; 0x202 appears in no stream list,
    // so program 2's PCR stands on a PID of its own.
    EXPECT_TRUE(t->Programs()[0].pcrOnEs);
    EXPECT_FALSE(t->Programs()[1].pcrOnEs);

    const StreamEntry* pat = One(*t, PAT);
    ASSERT_NE(pat, nullptr);
    EXPECT_EQ(pat->parent, 0);
    EXPECT_EQ(pat->packets, 20);
    EXPECT_EQ(pat->sections, 20);
    const StreamEntry* pmt1 = One(*t, PMT, 0x100);
    ASSERT_NE(pmt1, nullptr);
    EXPECT_EQ(pmt1->parent, pat->index);
    EXPECT_EQ(pmt1->id, 1);
    EXPECT_EQ(pmt1->version, 0);
    EXPECT_EQ(pmt1->packets, 20);
    const StreamEntry* video = One(*t, VIDEO, 0x101);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->parent, pmt1->index);
    EXPECT_EQ(video->packets, 40);  // PES packets and the PCR packets with payload
    EXPECT_EQ(One(*t, AUDIO, 0x102)->packets, 20);
    const StreamEntry* avc = One(*t, VIDEO, 0x201);
    EXPECT_EQ(avc->packets, 20);
    EXPECT_EQ(avc->scrambling, 2u);
    // These 20 packets are already among the 40 of the video entry. One packet may count in
    // several entries, so the counts of a table do not add up to the stream's length.
    EXPECT_EQ(One(*t, PCR, 0x101)->packets, 20);
    const StreamEntry* pcr2 = One(*t, PCR, 0x202);
    EXPECT_EQ(pcr2->packets, 20);
    EXPECT_EQ(pcr2->sections, 20);
    EXPECT_EQ(One(*t, NULL_PACKET)->packets, 20);
    EXPECT_TRUE(All(*t, GHOST).empty());
    EXPECT_TRUE(All(*t, GARBAGE).empty());

    // Program 1's PCR runs at 1/10 s per round of 9 packets.
    const ProgramRecord& p = t->Programs()[0];
    // Packets 0 to 2 of a round are the PAT and the two PMTs, which puts the first PCR at index 3.
    // The twentieth comes 19 rounds later, at 3 + 171 = 174.
    EXPECT_EQ(p.firstPcrIndex, 3);
    EXPECT_EQ(p.lastPcrIndex, 3 + 19 * 9);
    // 171 packets of 1504 bits are 257,184 bits in 1.9 s, or 0.13536 Mbit/s. The span runs from
    // first to last PCR, so it holds 19 intervals and not 20.
    EXPECT_NEAR(t->PcrRate(188), 19 * 9 * 188 * 8 / (19 * 0.1) / 1e6, 1e-9);
}

TEST(CTableAnalysis, PatWithOnlyProgramZero) {
    Stream s;
    for (int i = 0; i < 30; ++i) {
        // Program number 0 in a PAT names the network PID and is no program. The list is therefore
        // present but empty, and no PMT can follow from it.
        s.AddSection(0, test::PatSection(1, {{0, 0x10}}));
        s.AddPes(0x300);
    }
    auto t = Analyse(s, ts::StreamType::Mpeg2);
    EXPECT_TRUE(t->HaveProgramList());
    EXPECT_TRUE(t->Programs().empty());
    EXPECT_FALSE(t->DiscoveryComplete());
    EXPECT_EQ(t->NitPid(), 0x10);
    const StreamEntry* nit = One(*t, NIT, 0x10);  // under MPEG2 the PAT's NIT is entered
    ASSERT_NE(nit, nullptr);
    EXPECT_EQ(nit->parent, One(*t, PAT)->index);
    // The classification pass runs although discovery did not complete, and a PID that no table
    // mentions still gets its packets counted.
    EXPECT_EQ(One(*t, GHOST, 0x300)->packets, 30);

    // Live: discovery never ends, however many packets come.
    CTableAnalysis live;
    CLiveAnalysis driver(live);
    driver.Begin(ts::StreamType::Mpeg2);
    // 30 rounds of a PAT and a PES packet make 60 packets, so the driver sees 6000 of them here
    // without leaving discovery.
    for (int round = 0; round < 100; ++round) {
        for (const Packet& p : s.packets) driver.Feed(p);
    }
    EXPECT_EQ(driver.CurrentPhase(), CLiveAnalysis::Phase::Discovery);
}

TEST(CTableAnalysis, EsListedByTwoProgramsIsCountedInBoth) {
    Stream s;
    for (int i = 0; i < 10; ++i) {
        s.AddSection(0, test::PatSection(1, {{1, 0x100}, {2, 0x200}}));
        s.AddSection(0x100, test::PmtSection(1, 0x1FFF, {{0x02, 0x150}}));
        // PID 0x150 is listed by both PMTs and so gets one video entry under each of them. PID
        // 0x151 is listed but carries no packets in this stream.
        s.AddSection(0x200, test::PmtSection(2, 0x1FFF, {{0x02, 0x150}, {0x03, 0x151}}));
        s.AddPes(0x150);
    }
    auto t = Analyse(s, ts::StreamType::Mpeg2);
    auto videos = All(*t, VIDEO, 0x150);
    ASSERT_EQ(videos.size(), 2u);
    EXPECT_NE(videos[0]->parent, videos[1]->parent);
    EXPECT_EQ(videos[0]->packets, 10);
    EXPECT_EQ(videos[1]->packets, 10);
    EXPECT_TRUE(All(*t, PCR).empty());  // PCR PID 0x1FFF
    // Both PMTs have been read by now, yet discovery is not complete. The counts above are right
    // all the same.
    EXPECT_FALSE(t->DiscoveryComplete());
}

TEST(CTableAnalysis, NitOnPid16FollowsTheStandard) {
    Stream s;
    for (int i = 0; i < 5; ++i) {
        // The PAT points its program 0 at 0x10, the same PID that DVB fixes for the NIT. One
        // stream can thus show both ways of finding it: from the standard alone, or through the
        // PAT.
        s.AddSection(0, test::PatSection(1, {{0, 0x10}, {1, 0x100}}));
        s.AddSection(0x100, test::PmtSection(1, 0x1FFF, {}));
        s.AddSection(0x10, test::Section(0x40, 1, 0, Bytes(4, 0)));
        s.AddSection(0x10, test::Section(0x41, 2, 0, Bytes(4, 0)));
        s.AddSection(0x10, test::Section(0x42, 2, 0, Bytes(4, 0)));
    }
    auto dvb = Analyse(s, ts::StreamType::Dvb);
    auto nits = All(*dvb, NIT, 0x10);
    ASSERT_EQ(nits.size(), 2u);  // actual and other network, by table id, outside the PAT
    EXPECT_EQ(nits[0]->tableId, 0x40);
    EXPECT_EQ(nits[1]->tableId, 0x41);
    for (auto* n : nits) {
        EXPECT_EQ(n->parent, 0);
        EXPECT_EQ(n->packets, 5);
    }
    EXPECT_EQ(One(*dvb, GHOST, 0x10)->packets, 5);  // table id 0x42 does not belong on PID 0x10

    // Under MPEG2 the PAT's NIT entry takes the first table id; each other one gets its own entry.
    auto mpeg = Analyse(s, ts::StreamType::Mpeg2);
    auto mpegNits = All(*mpeg, NIT, 0x10);
    // The 15 packets on PID 0x10 divide evenly, five to a table id. Id 0x42 counts as a NIT here
    // because under MPEG2 the PAT alone decides what the PID carries.
    ASSERT_EQ(mpegNits.size(), 3u);
    for (auto* n : mpegNits) {
        EXPECT_EQ(n->parent, One(*mpeg, PAT)->index);
        EXPECT_EQ(n->packets, 5);
    }
    EXPECT_EQ(mpegNits[0]->tableId, 0x40);
    EXPECT_EQ(mpegNits[2]->tableId, 0x42);
    EXPECT_TRUE(All(*mpeg, GHOST).empty());
}

TEST(CTableAnalysis, PointerFieldAtPacketEndIsGhost) {
    Stream s = TwoPrograms(3);
    Packet p = test::MakePacket(0, true, 3);
    // The pointer field is byte 4 and a section starts at 5 + pointer. With 183 that is offset
    // 188, one past the packet; with 182 below it is offset 187, the last byte, which holds 0xFF
    // stuffing.
    p[4] = 183;  // 183 + 4 + 1 = 188
    s.Add(p);
    Packet q = test::MakePacket(0x100, true, 3);
    q[4] = 182;  // the last byte of the packet: still inside
    q[187] = 0xFF;
    s.Add(q);
    auto t = Analyse(s, ts::StreamType::Mpeg2);
    EXPECT_EQ(One(*t, GHOST, 0)->packets, 1);
    EXPECT_TRUE(All(*t, GHOST, 0x100).empty());
    // The three regular PATs are counted and the packet with the bad pointer is not: it went to
    // the GHOST entry on PID 0 instead.
    EXPECT_EQ(One(*t, PAT)->packets, 3);
}

// A PMT long enough for two packets, with a continuity counter that skips between them.
TEST(CTableAnalysis, ContinuityGapIsGarbageOrGhost) {
    std::vector<Es> many;
    // Without descriptors a stream takes five bytes in a PMT, so 40 of them are 200 bytes, and 216
    // with the section's header and CRC. The assertion below guards this, because a PMT that
    // fitted one packet would leave no gap to test.
    for (uint16_t i = 0; i < 40; ++i) many.push_back({0x02, uint16_t(0x400 + i)});
    const Bytes pmt = test::PmtSection(1, 0x1FFF, many);
    ASSERT_GT(pmt.size(), 184u);
    for (bool withGhost : {false, true}) {
        SCOPED_TRACE(withGhost ? "PID has a GHOST entry" : "no GHOST entry");
        Stream s;
        s.AddSection(0, test::PatSection(1, {{1, 0x100}}));
        s.AddSection(0x100, pmt);
        if (withGhost) {
            Packet g = test::MakePacket(0x100, true, s.cc[0x100]++);
            g[4] = 0;
            g[5] = 0x02, g[6] = 0xBF, g[7] = 0xFF;  // section_length 4095: not a section
            s.Add(g);
        }
        // The counter is copied after the optional GHOST packet has advanced it, so the sequence
        // is unbroken up to the gap made on purpose below.
        uint8_t cc = s.cc[0x100];
        auto parts = test::Packetize(0x100, pmt, cc);
        // Adds one to the low four bits of byte 3, wrapping from 15 to 0, and leaves the upper
        // four alone. Those hold the scrambling and adaptation field bits, and a change there
        // would test something else.
        parts[1][3] = uint8_t((parts[1][3] & 0xF0) | ((parts[1][3] + 1) & 0x0F));
        for (const Packet& p : parts) s.Add(p);
        auto t = Analyse(s, ts::StreamType::Mpeg2);
        const StreamEntry* entry = One(*t, PMT, 0x100);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->sections, 2);  // the broken one was counted when it began, not again
        // Two packets of the intact PMT and the first of the broken one. The second broken packet
        // follows the gap and goes to GHOST if the PID already has such an entry, else to GARBAGE.
        EXPECT_EQ(entry->packets, 3);
        EXPECT_EQ(All(*t, VIDEO).size(), 40u);
        if (withGhost) {
            // One packet with the impossible length plus the one after the gap.
            EXPECT_EQ(One(*t, GHOST, 0x100)->packets, 2);
            EXPECT_TRUE(All(*t, GARBAGE).empty());
        } else {
            EXPECT_EQ(One(*t, GARBAGE, 0x100)->packets, 1);
        }
    }
}

TEST(CTableAnalysis, EcmAsPesAndAsSections) {
    Stream s;
    for (int i = 0; i < 4; ++i) {
        s.AddSection(0, test::PatSection(1, {{1, 0x100}}));
        // ECM PID 0x301 is given with the video stream and 0x300 with the program as a whole. That
        // difference shows up later as the parent: the video entry for 0x301, the PMT entry for
        // 0x300.
        s.AddSection(0x100, test::PmtSection(1, 0x1FFF, {{0x02, 0x101, {0x301}}}, 0, {0x300}));
        s.AddPes(0x300);  // ECM carried in PES
        // The table id alternates with i, so four rounds give two sections of 0x80 and two of
        // 0x81.
        s.AddSection(0x301, test::Section(i % 2 ? 0x81 : 0x80, 0, 0, Bytes(10, 0)));
    }
    auto t = Analyse(s, ts::StreamType::Mpeg2);
    const StreamEntry* pes = One(*t, ECM_PES, 0x300);
    ASSERT_NE(pes, nullptr);
    EXPECT_EQ(pes->packets, 4);
    EXPECT_EQ(t->Entries()[size_t(pes->parent)].type, PMT);
    // What the PID carries settles the type of its entry. Once PES is seen on 0x300, no section
    // entry may remain beside the PES one.
    EXPECT_TRUE(All(*t, ECM_SECT, 0x300).empty());
    auto sect = All(*t, ECM_SECT, 0x301);
    ASSERT_EQ(sect.size(), 2u);  // 0x80 and 0x81 apart, both under the video stream
    EXPECT_EQ(sect[0]->tableId, 0x80);
    EXPECT_EQ(sect[1]->tableId, 0x81);
    for (auto* e : sect) {
        EXPECT_EQ(e->sections, 2);
        EXPECT_EQ(t->Entries()[size_t(e->parent)].type, VIDEO);
    }
}

// Builds a master guide table with 11 bytes per listed table, plus descriptorBytes of zero filler
// for each. The filler serves to stretch the section over more than one packet. The version is
// fixed at 3, which a test checks.
Bytes MgtSection(const std::vector<std::pair<uint16_t, uint16_t>>& tables, size_t descriptorBytes = 0) {
    Bytes body = {0x00};  // protocol_version
    body.push_back(uint8_t(tables.size() >> 8));
    body.push_back(uint8_t(tables.size()));
    for (auto [type, pid] : tables) {
        body.insert(body.end(), {uint8_t(type >> 8), uint8_t(type), uint8_t(0xE0 | pid >> 8), uint8_t(pid), 0xE0,
                                 0, 0, 0x10, 0, uint8_t(0xF0 | descriptorBytes >> 8), uint8_t(descriptorBytes)});
        body.insert(body.end(), descriptorBytes, 0x00);
    }
    body.insert(body.end(), {0xF0, 0x00});
    return test::Section(0xC7, 0, 3, body);
}

// A unit-start packet whose section starts `tail` bytes before its end, and the packet that goes on from
// it with the given pointer field, the rest of the section after it and a whole second section.
std::vector<Packet> SplitSection(uint16_t pid, const Bytes& section, size_t tail, size_t pointer, uint8_t& cc) {
    // The section starts at 5 + (183 - tail) = 188 - tail, so exactly `tail` bytes fit; with tail
    // 2 the pointer is 181 and the bytes land at 186 and 187. The counter is taken by reference so
    // that further calls on the same PID carry on without a gap.
    Packet a = test::MakePacket(pid, true, cc++);
    a[4] = uint8_t(188 - 5 - tail);
    std::copy(section.begin(), section.begin() + std::ptrdiff_t(tail), a.end() - std::ptrdiff_t(tail));
    Packet b = test::MakePacket(pid, true, cc++);
    b[4] = uint8_t(pointer);
    std::copy(section.begin() + std::ptrdiff_t(tail), section.end(), b.begin() + 5);
    // Copied after the remainder of the first section, so a pointer smaller than section.size() -
    // tail would overwrite its end. Pointer plus section size must also stay within the 183 bytes
    // behind the pointer field.
    std::copy(section.begin(), section.end(), b.begin() + 5 + std::ptrdiff_t(pointer));
    return {a, b};
}

TEST(CTableAnalysis, ASectionCompletedBeforeAPointerIsClassifiedOnlyWhenItEndsExactlyThere) {
    // A TDT cut after its first 2 bytes, its length still open at the packet's end: the next packet's
    // pointer either ends it exactly (6 bytes) or lies beyond (9), which is no section end.
    const Bytes tdt = {0x70, 0x70, 0x05, 0xE3, 0x5A, 0x12, 0x00, 0x00};
    struct Case {
        size_t pointer;
        int packets, sections;
    } cases[] = {
        {.pointer = 6, .packets = 3, .sections = 2},  // the packet that ends it counts too
        {.pointer = 9, .packets = 2, .sections = 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        Stream s;
        s.AddSection(0, test::PatSection(1, {{1, 0x100}}));
        s.AddSection(0x100, test::PmtSection(1, 0x1FFF, {}));
        uint8_t cc = 0;
        for (const Packet& p : SplitSection(0x14, tdt, 2, c.pointer, cc)) s.Add(p);
        auto t = Analyse(s, ts::StreamType::Dvb);
        const StreamEntry* e = One(*t, TDT, 0x14);
        ASSERT_NE(e, nullptr);
        // PID 0x14 has just two packets. A count of 3 means that the second was counted twice, for
        // the section it ends and for the one it starts.
        EXPECT_EQ(e->packets, c.packets);
        EXPECT_EQ(e->sections, c.sections);
    }
}

TEST(CTableAnalysis, ASectionStartingInThePacketsLastBytesIsClassifiedOnceItsHeaderIsThere) {
    // Sections starting 3 to 5 bytes before the packet's end: a PMT, TVCT and RRT are entered with the
    // program number, current_next_indicator and rating region of their own header, never a phantom.
    for (size_t tail : {3u, 4u, 5u}) {
        SCOPED_TRACE(tail);
        Stream s;
        s.AddSection(0, test::PatSection(1, {{1, 0x100}}));
        const Bytes pmt = test::PmtSection(1, 0x1FFF, {{0x02, 0x101}});
        s.AddSection(0x100, pmt);
        uint8_t cc = s.cc[0x100];
        // A pointer of pmt.size() - tail ends the first copy exactly where the second one begins.
        for (const Packet& p : SplitSection(0x100, pmt, tail, pmt.size() - tail, cc)) s.Add(p);
        auto t = Analyse(s, ts::StreamType::Mpeg2);
        const StreamEntry* entry = One(*t, PMT, 0x100);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->id, 1);
        EXPECT_EQ(entry->packets, 4);  // a PMT counts every call: the second packet ends one and starts one
        EXPECT_EQ(entry->sections, 3);

        Stream atsc;
        atsc.AddSection(0, test::PatSection(1, {{1, 0x100}}));
        atsc.AddSection(0x100, test::PmtSection(1, 0x1FFF, {}));
        atsc.AddSection(0x1FFB, MgtSection({}));
        // Both calls below share this counter, so the TVCT and RRT packets form one unbroken
        // sequence on PID 0x1FFB.
        uint8_t base = atsc.cc[0x1FFB];
        const Bytes tvct = test::Section(0xC8, 1, 0, Bytes(20, 0));
        const Bytes rrt = test::Section(0xCA, 0x0001, 0, Bytes(20, 0));
        for (const Packet& p : SplitSection(0x1FFB, tvct, tail, tvct.size() - tail, base)) atsc.Add(p);
        for (const Packet& p : SplitSection(0x1FFB, rrt, tail, rrt.size() - tail, base)) atsc.Add(p);
        auto a = Analyse(atsc, ts::StreamType::Atsc);
        const StreamEntry* tv = One(*a, TVCT, 0x1FFB);
        ASSERT_NE(tv, nullptr);
        EXPECT_EQ(tv->extra, 0u);
        EXPECT_EQ(tv->sections, 2);
        const StreamEntry* rr = One(*a, RRT, 0x1FFB);
        ASSERT_NE(rr, nullptr);
        // The value has the form of an MGT table type: 0x300 for a rating region table plus region
        // 1, the number in the section's own header.
        EXPECT_EQ(rr->extra, 0x301u);
        EXPECT_EQ(rr->sections, 2);
    }
}

TEST(CTableAnalysis, AtscMgtAndPsipTables) {
    Stream s;
    for (int i = 0; i < 6; ++i) {
        s.AddSection(0, test::PatSection(1, {{1, 0x100}}));
        s.AddSection(0x100, test::PmtSection(1, 0x104, {{0x81, 0x104}}));
        s.AddPcr(0x104, 1000u * uint64_t(i));
        // The MGT announces the current TVCT on 0x1FFB itself, an event table (type 0x0100) on
        // 0x1D00 and a channel text table (type 0x0004) on 0x1D80. The entries for the last two
        // PIDs hang on this list, as neither the PAT nor the PMT names them.
        s.AddSection(0x1FFB, MgtSection({{0x0000, 0x1FFB}, {0x0100, 0x1D00}, {0x0004, 0x1D80}}));
        // The last argument is current_next_indicator. The two TVCTs differ in it, and that is
        // enough to keep them in separate entries.
        s.AddSection(0x1FFB, test::Section(0xC8, 1, 0, Bytes(6, 0), true));
        s.AddSection(0x1FFB, test::Section(0xC8, 1, 1, Bytes(6, 0), false));
        s.AddSection(0x1FFB, Bytes{0xCD, 0xB0, 0x11, 0, 0, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        s.AddSection(0x1D00, test::Section(0xCB, 1, 0, Bytes(8, 0)));
        s.AddSection(0x1D80, test::Section(0xCC, 1, 0, Bytes(8, 0)));
        s.AddPes(0x104);
    }
    auto t = Analyse(s, ts::StreamType::Atsc);
    EXPECT_TRUE(t->DiscoveryComplete());
    const StreamEntry* mgt = One(*t, MGT);
    ASSERT_NE(mgt, nullptr);
    EXPECT_EQ(mgt->version, 3);
    EXPECT_EQ(mgt->packets, 6);
    auto tvct = All(*t, TVCT, 0x1FFB);
    ASSERT_EQ(tvct.size(), 2u);  // entered from the MGT (extra 0) and the next table (extra 1)
    EXPECT_EQ(tvct[0]->extra, 0u);
    EXPECT_EQ(tvct[0]->sections, 6);
    EXPECT_EQ(tvct[0]->parent, mgt->index);
    EXPECT_EQ(tvct[1]->extra, 1u);
    EXPECT_EQ(tvct[1]->sections, 6);
    EXPECT_EQ(One(*t, STT)->packets, 6);
    const StreamEntry* eit = One(*t, ATSC_EIT, 0x1D00);
    EXPECT_EQ(eit->sections, 6);
    EXPECT_EQ(eit->extra, 0x100u);
    EXPECT_EQ(One(*t, CETT, 0x1D80)->sections, 6);
    // The PCR packets on 0x104 carry no payload and do not count for the audio stream, so only the
    // six PES packets remain.
    EXPECT_EQ(One(*t, AUDIO_AC3, 0x104)->packets, 6);
}

TEST(CTableAnalysis, AtscMgtThatSpansPacketsIsNotReadInDiscovery) {
    Stream s;
    for (int i = 0; i < 6; ++i) {
        s.AddSection(0, test::PatSection(1, {{1, 0x100}}));
        s.AddSection(0x100, test::PmtSection(1, 0x101, {}));
        // Two tables of 11 + 90 bytes bring the section to 219 bytes with header and CRC, more
        // than the 183 a first packet can hold. Six copies are therefore 12 packets.
        s.AddSection(0x1FFB, MgtSection({{0x0100, 0x1D00}, {0x0101, 0x1D01}}, 90));
        s.AddPcr(0x101, 1000u * uint64_t(i));
    }
    auto t = Analyse(s, ts::StreamType::Atsc);
    EXPECT_FALSE(t->DiscoveryComplete());
    EXPECT_TRUE(All(*t, ATSC_EIT).empty());
    const StreamEntry* mgt = One(*t, MGT);  // the entry is there, its tables are not
    ASSERT_NE(mgt, nullptr);
    EXPECT_EQ(mgt->sections, 6);
    EXPECT_EQ(mgt->packets, 12);
}

TEST(CTableAnalysis, DvbSiByPidAndTableId) {
    struct Case {
        uint16_t pid;
        uint8_t tableId;
        uint16_t type;
    };
    // The last two rows pair a table id that is valid elsewhere with the wrong PID: 0x42 is an SDT
    // on 0x11 and 0x72 is accepted there, but neither belongs on 0x12 or 0x14. PID and table id
    // have to match together.
    const Case cases[] = {
        {0x11, 0x42, SDT}, {0x11, 0x46, SDT}, {0x11, 0x4A, BAT}, {0x11, 0x72, ST},  {0x12, 0x4E, EIT},
        {0x12, 0x6F, EIT}, {0x13, 0x71, RST}, {0x14, 0x70, TDT}, {0x14, 0x73, TOT}, {0x1F, 0x7F, SIT},
        {0x12, 0x42, GHOST}, {0x14, 0x72, GHOST},
    };
    for (const Case& c : cases) {
        // The cast makes the table id print as a number; a uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(testing::Message() << "pid " << c.pid << " table " << int(c.tableId));
        Stream s;
        s.AddSection(0, test::PatSection(1, {{1, 0x100}}));
        s.AddSection(0x100, test::PmtSection(1, 0x1FFF, {}));
        for (int i = 0; i < 3; ++i) s.AddSection(c.pid, test::Section(c.tableId, 1, 0, Bytes(5, 0)));
        auto t = Analyse(s, ts::StreamType::Dvb);
        const StreamEntry* e = One(*t, c.type, c.pid);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->packets, 3);
        if (c.type != GHOST) {
            EXPECT_EQ(e->sections, 3);
        }
        auto mpeg = Analyse(s, ts::StreamType::Mpeg2);  // without DVB the same packets belong to nothing
        EXPECT_EQ(One(*mpeg, GHOST, c.pid)->packets, 3);
    }
}

TEST(CTableAnalysis, SeveralSectionsInOnePacketCountThePacketOncePerTableId) {
    Stream s;
    s.AddSection(0, test::PatSection(1, {{1, 0x100}}));
    s.AddSection(0x100, test::PmtSection(1, 0x1FFF, {}));
    // A section here is 8 + 20 + 4 = 32 bytes, so the three together take 96 and fit in one
    // packet. Two share id 0x4E, which gives one packet but two sections, while id 0x50 counts the
    // same packet once more in its own entry.
    Bytes three = test::Section(0x4E, 1, 0, Bytes(20, 0));
    const Bytes second = test::Section(0x4E, 2, 0, Bytes(20, 0));
    const Bytes other = test::Section(0x50, 3, 0, Bytes(20, 0));
    three.insert(three.end(), second.begin(), second.end());
    three.insert(three.end(), other.begin(), other.end());
    s.AddSection(0x12, three);
    auto t = Analyse(s, ts::StreamType::Dvb);
    auto eits = All(*t, EIT, 0x12);
    ASSERT_EQ(eits.size(), 2u);
    EXPECT_EQ(eits[0]->packets, 1);
    EXPECT_EQ(eits[0]->sections, 2);
    EXPECT_EQ(eits[1]->tableId, 0x50);
    EXPECT_EQ(eits[1]->packets, 1);
}

TEST(CTableAnalysis, AribDctDltAndIip) {
    Bytes body = {0x20};                       // transmission_rate
    // In 0xE500 the top three bits are reserved, which leaves PID 0x500 for the DLT, and 0xE501
    // gives 0x501 for its ECM. 0xF002 announces two descriptor bytes; they must be stepped over to
    // find the second record and its PID 0x510.
    body.insert(body.end(), {0x40, 0x01, 0xE5, 0x00, 0xE5, 0x01, 0xF0, 0x02, 0xAA, 0xBB});  // one record
    body.insert(body.end(), {0x40, 0x02, 0xE5, 0x10, 0xE5, 0x11, 0xF0, 0x00});              // and another
    const Bytes dct = test::Section(0xC0, 0x7FE0, 2, body);
    Stream s;
    for (int i = 0; i < 3; ++i) {
        s.AddSection(0, test::PatSection(1, {{1, 0x100}}));
        // 0x1FF is a real PCR PID with packets of its own below, not the 0x1FFF that means no PCR.
        s.AddSection(0x100, test::PmtSection(1, 0x1FF, {}));
        s.AddSection(0x17, dct);
        s.AddPcr(0x1FF, 1000u * uint64_t(i));
        s.AddSection(0x500, test::Section(0xC1, 1, 0, Bytes(10, 0)));
        s.AddPes(0x510, true, 3);  // scrambled DLT: counted without reading sections
    }
    auto t = std::make_unique<CTableAnalysis>();
    // The second argument is the PID for the IIP, which Analyse cannot pass on. That is why both
    // passes are driven by hand here.
    t->BeginAnalysis(ts::StreamType::Arib, 0x1FF0);
    for (size_t i = 0; i < s.packets.size(); ++i) t->DiscoverPacket(s.packets[i], int64_t(i));
    EXPECT_TRUE(t->DiscoveryComplete());
    // The second pass starts again at packet 0, so a section left half-read at the end of the
    // first must not be continued with its packets.
    t->DropPendingSections();
    for (size_t i = 0; i < s.packets.size(); ++i) t->ClassifyPacket(s.packets[i], int64_t(i));
    const StreamEntry* dctEntry = One(*t, DCT, 0x17);
    ASSERT_NE(dctEntry, nullptr);
    EXPECT_EQ(dctEntry->version, 2);
    EXPECT_EQ(dctEntry->sections, 3);
    const StreamEntry* dlt = One(*t, DLT, 0x500);
    ASSERT_NE(dlt, nullptr);
    EXPECT_EQ(dlt->parent, dctEntry->index);
    EXPECT_EQ(dlt->sections, 3);
    EXPECT_EQ(dlt->tableId, 0xC1);
    const StreamEntry* scrambled = One(*t, DLT, 0x510);
    EXPECT_EQ(scrambled->packets, 3);
    EXPECT_EQ(scrambled->scrambling, 3u);
    EXPECT_EQ(One(*t, ECM_SECT, 0x501)->parent, dctEntry->index);
    // No packet in the stream uses 0x1FF0; the entry comes from the PID given at the start.
    EXPECT_EQ(One(*t, IIP, 0x1FF0)->parent, 0);
}

TEST(CTableAnalysis, PrivateSectionsTurnIntoAribTablesAndDitStandsAlone) {
    Stream s;
    for (int i = 0; i < 4; ++i) {
        s.AddSection(0, test::PatSection(1, {{1, 0x100}}));
        // Stream type 0x05 announces private sections on both PIDs. Under ARIB the table id then
        // decides: 0xD1 turns the entry on 0x600 into an ERT, while 0x90 leaves 0x601 a plain data
        // entry.
        s.AddSection(0x100, test::PmtSection(1, 0x1FFF, {{0x05, 0x600}, {0x05, 0x601}}));
        s.AddSection(0x600, test::Section(0xD1, 1, 0, Bytes(6, 0)));  // event relation on a private PID
        s.AddSection(0x601, test::Section(0x90, 1, 0, Bytes(6, 0)));  // some other private section
        s.AddSection(0x1E, test::Section(0x7E, 0, 0, Bytes(1, 0)));
    }
    auto arib = Analyse(s, ts::StreamType::Arib);
    const StreamEntry* ert = One(*arib, ERT, 0x600);
    ASSERT_NE(ert, nullptr);
    EXPECT_EQ(ert->sections, 4);
    EXPECT_TRUE(All(*arib, DATA_SECT, 0x600).empty());
    const StreamEntry* data = One(*arib, DATA_SECT, 0x601);
    EXPECT_EQ(data->packets, 4);
    EXPECT_EQ(data->tableId, 0x90);
    EXPECT_EQ(One(*arib, DIT, 0x1E)->packets, 4);

    auto dvb = Analyse(s, ts::StreamType::Dvb);  // outside ARIB the table ids mean nothing special
    EXPECT_EQ(One(*dvb, DATA_SECT, 0x600)->packets, 4);
    EXPECT_TRUE(All(*dvb, ERT).empty());
    EXPECT_EQ(One(*dvb, DIT, 0x1E)->packets, 4);
}

TEST(CTableAnalysis, PatVersionChangeIsInconsistentAndRestartsLive) {
    Stream s;
    // A PCR packet steps the clock by 2700 ticks, or 0.1 ms, and the tables return every 100
    // packets. The PAT with the new version is the very last packet, so the live checks see the
    // driver just after its restart.
    for (int i = 0; i < 2100; ++i) {
        if (i % 100 == 0) {
            s.AddSection(0, test::PatSection(1, {{1, 0x100}}, 4));
            s.AddSection(0x100, test::PmtSection(1, 0x101, {{0x02, 0x101}}));
        }
        s.AddPcr(0x101, uint64_t(i) * 2700, true);
    }
    s.AddSection(0, test::PatSection(1, {{1, 0x100}}, 5));
    auto t = Analyse(s, ts::StreamType::Mpeg2);
    const StreamEntry* pat = One(*t, PAT);
    EXPECT_EQ(pat->consistent, 0u);
    EXPECT_EQ(pat->version, 5);
    EXPECT_TRUE(t->RestartRequested());

    CTableAnalysis live;
    CLiveAnalysis driver(live);
    driver.Begin(ts::StreamType::Mpeg2);
    for (const Packet& p : s.packets) driver.Feed(p);
    EXPECT_EQ(driver.Restarts(), 1);
    EXPECT_EQ(driver.CurrentPhase(), CLiveAnalysis::Phase::Discovery);
    EXPECT_EQ(live.Entries().size(), 1u);  // begun again
}

TEST(CTableAnalysis, LiveDriverGivesUpWithoutSync) {
    CTableAnalysis live;
    CLiveAnalysis driver(live);
    driver.Begin(ts::StreamType::Dvb);
    Packet junk{};
    Packet good = test::NullPacket();
    for (int i = 0; i < 3; ++i) driver.Feed(junk);
    driver.Feed(good);
    // Six bad packets have gone by here, but the good one in between started the count afresh. The
    // driver gives up at the fourth in a row.
    for (int i = 0; i < 3; ++i) driver.Feed(junk);
    EXPECT_EQ(driver.CurrentPhase(), CLiveAnalysis::Phase::Discovery);
    EXPECT_EQ(driver.Feed(junk), CLiveAnalysis::Phase::Lost);
}

TEST(CTableAnalysis, TableFreezesAt698Entries) {
    Stream s;
    s.AddSection(0, test::PatSection(1, {{1, 0x100}}));
    s.AddSection(0x100, test::PmtSection(1, 0x1FFF, {{0x02, 0x101}}));
    // 800 PIDs are more than the table has room for, so it fills up inside this loop, before the
    // packets that follow.
    for (uint16_t pid = 0x800; pid < 0x800 + 800; ++pid) s.AddPes(pid);  // each a GHOST entry of its own
    for (int i = 0; i < 5; ++i) {
        s.AddPes(0x101);
        s.AddPes(0x800);
        s.AddNulls(1);
    }
    auto t = Analyse(s, ts::StreamType::Mpeg2);
    EXPECT_EQ(t->Entries().size(), 698u);
    // A full table stops counting for existing entries too. PID 0x800 keeps its one packet from
    // before, and the video stream, entered in discovery, stays at 0 because its packets come
    // later.
    EXPECT_EQ(One(*t, GHOST, 0x800)->packets, 1);
    EXPECT_EQ(One(*t, VIDEO, 0x101)->packets, 0);
    EXPECT_TRUE(All(*t, NULL_PACKET).empty());
}

TEST(CTableAnalysis, AdaptationFieldErrors) {
    Stream s = TwoPrograms(2);
    Packet noPayload = test::MakePacket(0x101, false, 0);
    noPayload[3] = 0x00;  // adaptation_field_control 00
    s.Add(noPayload);
    Packet tooLong = test::MakePacket(0x102, false, 0);
    tooLong[3] = 0x30;
    // The adaptation field's contents start at byte 5, so a length of 184 would end at 189, one
    // byte past the packet.
    tooLong[4] = 184;  // 5 + 184 > 188
    s.Add(tooLong);
    auto t = Analyse(s, ts::StreamType::Mpeg2);
    EXPECT_EQ(One(*t, ADFERR, 0x101)->packets, 1);
    EXPECT_EQ(One(*t, ADFERR, 0x102)->packets, 1);
    // The two regular PES packets. The broken one counts as an error on its PID and not for the
    // stream as well.
    EXPECT_EQ(One(*t, AUDIO, 0x102)->packets, 2);
}

}  // namespace
}  // namespace orbitrax::analysis
