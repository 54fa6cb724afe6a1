/*
 * Checks RTP header writing and parsing on hand-built datagrams, then the sequencing that puts
 * datagrams back in order. The parser reports where the payload starts and how long it is, after
 * skipping the optional parts. The sequencer takes parsed headers with their payloads, holds back
 * what arrives ahead of a gap, and passes bytes to a sink once their turn comes or the gap is
 * given up. Its state lives across calls, so each table case uses a fresh one.
 */
#include "hwsim/RtpPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hwsim::RtpHeader;
using hwsim::RtpSequence;

TEST(RtpPacket, HeaderWrittenIsReadBackAndTheSkippedPartsAreHonoured) {
    RtpHeader h{
        .payloadType = 33, .marker = true, .sequence = 0xBEEF, .timestamp = 0x01020304, .ssrc = 0xCAFEF00D};
    // Room for the fixed header, two CSRCs, an extension of head plus one word, and five last
    // bytes; the first parse is told of only 15 of them.
    uint8_t d[12 + 8 + 8 + 5] = {};
    hwsim::WriteRtpHeader(h, d);
    EXPECT_EQ(d[0], 0x80);
    EXPECT_EQ(d[1], 0x80 | 33);
    RtpHeader back;
    std::size_t at = 0, size = 0;
    ASSERT_TRUE(hwsim::ParseRtpPacket(d, 12 + 3, back, at, size));
    EXPECT_EQ(back.sequence, 0xBEEF);
    EXPECT_EQ(back.timestamp, 0x01020304u);
    EXPECT_EQ(back.ssrc, 0xCAFEF00Du);
    EXPECT_TRUE(back.marker);
    EXPECT_EQ(at, 12u);
    EXPECT_EQ(size, 3u);

    // Two CSRCs, an extension of one word, and three bytes of padding around two bytes of payload.
    d[0] = 0x80 | 0x20 | 0x10 | 2;
    d[20 + 2] = 0, d[20 + 3] = 1;  // extension length: 1 word after its 4-byte head
    const std::size_t total = 12 + 8 + 8 + 5;
    // The last byte gives the padding length and counts itself, so 5 - 3 leaves two payload bytes,
    // starting at 12 + 8 + 8 = 28.
    d[total - 1] = 3;
    ASSERT_TRUE(hwsim::ParseRtpPacket(d, total, back, at, size));
    EXPECT_EQ(at, 12u + 8 + 8);
    EXPECT_EQ(size, 2u);

    struct Bad {
        const char* why;
        std::vector<uint8_t> bytes;
    };
    // Each entry fails a different check. Three CSRCs need 24 bytes where 16 are given, and nine
    // extension words need 52 of 16; a padding count of zero is impossible because the count
    // includes its own byte.
    const Bad bad[] = {
        {.why = "shorter than the header", .bytes = {0x80, 33, 0, 1}},
        {.why = "version 1", .bytes = {0x40, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {.why = "CSRCs past the end", .bytes = {0x83, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}},
        {.why = "extension past the end", .bytes = {0x90, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}},
        {.why = "padding longer than the datagram", .bytes = {0xA0, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 200}},
        {.why = "padding of zero", .bytes = {0xA0, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.why);
        EXPECT_FALSE(hwsim::ParseRtpPacket(b.bytes.data(), b.bytes.size(), back, at, size));
    }
}

namespace {

// Feeds datagrams whose one-byte payload is their sequence number's low byte; returns what was handed on.
struct Feed {
    // At most four datagrams are held back, and none for longer than 1000 in the same time unit as
    // `now`.
    RtpSequence sequence{4, 1000};
    std::string out;
    void operator()(uint16_t seq, uint64_t now = 0, uint32_t ssrc = 7) {
        RtpHeader h{.sequence = seq, .ssrc = ssrc};
        const auto byte = static_cast<uint8_t>(seq);
        // One call may hand on nothing, this payload, or this one followed by held ones that it
        // releases.
        sequence.Take(h, &byte, 1, now, Sink());
    }
    RtpSequence::Sink Sink() {
        // The sink writes into this Feed through `this`, so it must not outlive it.
        return [this](const uint8_t* d, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) out += std::to_string(d[i]) + " ";
        };
    }
};

}  // namespace

TEST(RtpSequence, LostReorderedAndDuplicateDatagramsAreCountedAndNoByteIsMadeUp) {
    struct Case {
        const char* name;
        std::vector<uint16_t> arrivals;
        std::string handedOn;  // after the hold-back has been given up
        uint64_t lost, reordered, duplicates;
    };
    // The output shows low bytes only: 65534 reads as 254 and 5000 as 136. A late datagram counts
    // as reordered even when its gap has already been given up and its bytes stay out, so "too
    // late" shows one lost and one reordered.
    const Case cases[] = {
        {.name = "in order",
         .arrivals = {1, 2, 3, 4},
         .handedOn = "1 2 3 4 ",
         .lost = 0,
         .reordered = 0,
         .duplicates = 0},
        {.name = "one dropped",
         .arrivals = {1, 2, 4, 5},
         .handedOn = "1 2 4 5 ",
         .lost = 1,
         .reordered = 0,
         .duplicates = 0},
        {.name = "three dropped",
         .arrivals = {1, 5, 6},
         .handedOn = "1 5 6 ",
         .lost = 3,
         .reordered = 0,
         .duplicates = 0},
        {.name = "a swapped pair is put back",
         .arrivals = {1, 3, 2, 4},
         .handedOn = "1 2 3 4 ",
         .lost = 0,
         .reordered = 1,
         .duplicates = 0},
        {.name = "a duplicate is dropped",
         .arrivals = {1, 2, 2, 3},
         .handedOn = "1 2 3 ",
         .lost = 0,
         .reordered = 0,
         .duplicates = 1},
        {.name = "a held one twice",
         .arrivals = {1, 3, 3, 2},
         .handedOn = "1 2 3 ",
         .lost = 0,
         .reordered = 1,
         .duplicates = 1},
        // More than four held: the gap is given up, and the one that comes after that stays out.
        {.name = "too late",
         .arrivals = {1, 3, 4, 5, 6, 7, 2, 8},
         .handedOn = "1 3 4 5 6 7 8 ",
         .lost = 1,
         .reordered = 1,
         .duplicates = 0},
        {.name = "across the wrap",
         .arrivals = {65534, 65535, 1, 2},
         .handedOn = "254 255 1 2 ",
         .lost = 1,
         .reordered = 0,
         .duplicates = 0},
        // A jump far back is a sender that started again, not a late datagram.
        {.name = "sender restarted",
         .arrivals = {5000, 5001, 10, 11},
         .handedOn = "136 137 10 11 ",
         .lost = 0,
         .reordered = 0,
         .duplicates = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Feed feed;
        for (uint16_t s : c.arrivals) feed(s);
        // Everything arrived at time 0, so 2000 is past the hold-back limit and whatever still
        // waits behind a gap comes out before the comparison.
        feed.sequence.Expire(2000, feed.Sink());
        EXPECT_EQ(feed.out, c.handedOn);
        const auto& n = feed.sequence.GetCounts();
        EXPECT_EQ(n.lost, c.lost);
        EXPECT_EQ(n.reordered, c.reordered);
        EXPECT_EQ(n.duplicates, c.duplicates);
        // Counts arrivals, including duplicates and late ones whose bytes were not handed on.
        EXPECT_EQ(n.received, c.arrivals.size());
    }
}

TEST(RtpSequence, AGapWaitsOnlyAsLongAsTheHoldBackAllowsAndANewSourceStartsAfresh) {
    Feed feed;
    feed(10, 0);
    feed(12, 100);  // waits for 11
    // The wait is measured from the arrival of 12 at time 100, so with a limit of 1000 it ends at
    // 1100 exactly; 1099 is one too early.
    EXPECT_FALSE(feed.sequence.Expire(1099, feed.Sink()));
    EXPECT_EQ(feed.out, "10 ");
    EXPECT_TRUE(feed.sequence.Expire(1100, feed.Sink()));
    EXPECT_EQ(feed.out, "10 12 ");
    EXPECT_EQ(feed.sequence.GetCounts().lost, 1u);

    // Measured against the old source, the step from 12 to 40 would have added 27 lost datagrams.
    feed(40, 1200, 8);  // another SSRC: its numbers are its own
    feed(41, 1300, 8);
    EXPECT_EQ(feed.out, "10 12 40 41 ");
    EXPECT_EQ(feed.sequence.GetCounts().lost, 1u);
    EXPECT_EQ(feed.sequence.GetCounts().sourceChanges, 1u);
}
