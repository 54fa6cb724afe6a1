// RTP through the board's ports, in a network namespace of the test's own.

#include "hwsim/RtpPort.h"

#include <arpa/inet.h>

#include <numeric>

#include "NetworkPortSupport.h"

using hwsim::OpenStreamPort;
using hwsim::PortDirection;
using hwsim::RtpHeader;
using hwsim::StreamPort;
using porttest::Packets;

namespace {

// A UDP socket bound to `port` (joined to `group` when one is given), with room for a burst.
struct Tap {
    // Opened by the member initializer, so the socket exists before the constructor body sets
    // options on it; the destructor closes it.
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    explicit Tap(uint16_t port, const char* group = nullptr) {
        // Nothing reads the socket while a test sends, so the kernel has to queue the whole burst
        // (8 MiB asked for) until `Datagrams` is called.
        int big = 8 << 20;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &big, sizeof big);
        // Set before the bind, because the ffmpeg test binds this tap to port 5300 while the
        // board's record port is already listening there.
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, group ? group : "127.0.0.1", &a.sin_addr);
        a.sin_port = htons(port);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        if (group) {
            // The interface in `req` stays zero, so the kernel picks it from the routing table; in
            // the private namespace multicast is routed over `lo`.
            ip_mreqn req{};
            req.imr_multiaddr = a.sin_addr;
            EXPECT_EQ(::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &req, sizeof req), 0);
        }
        // After 300 ms of silence `recv` fails, which is how `Datagrams` finds the end of the
        // stream.
        timeval tv{0, 300'000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Tap() { ::close(fd); }
    std::vector<std::vector<uint8_t>> Datagrams() {
        std::vector<std::vector<uint8_t>> all;
        // Large enough for the biggest UDP datagram, so none is cut short; the buffer is reused
        // and only the `n` bytes received are copied out.
        std::vector<uint8_t> d(65536);
        for (ssize_t n; (n = ::recv(fd, d.data(), d.size(), 0)) > 0;)
            all.emplace_back(d.begin(), d.begin() + n);
        return all;
    }
};

// Sends RTP datagrams to 127.0.0.1:`port`: payload i of `payloads` with sequence number `first` + i, in
// the order given by `order` (indexes; missing ones are not sent).
void SendRtp(uint16_t port, const std::vector<std::vector<uint8_t>>& payloads,
             const std::vector<std::size_t>& order, uint16_t first = 65530) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    for (std::size_t i : order) {
        std::vector<uint8_t> d(hwsim::kRtpHeaderSize + payloads[i].size());
        // The cast wraps at 65536: with `first` 65530, payload 5 gets 65535 and payload 6 gets 0,
        // so longer runs also cross the sequence wrap.
        hwsim::WriteRtpHeader(RtpHeader{.sequence = static_cast<uint16_t>(first + i), .ssrc = 0x1234},
                              d.data());
        std::copy(payloads[i].begin(), payloads[i].end(), d.begin() + hwsim::kRtpHeaderSize);
        ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    ::close(fd);
}

}  // namespace

TEST(RtpPort, PlayedDatagramsCarryPayloadType33OneSsrcRisingSequenceAndThe90kHzBoardClockToTheLastShortOne) {
    ENTER_PRIVATE_NETWORK();
    Tap tap(5100);
    std::unique_ptr<StreamPort> out;
    std::string error;
    ASSERT_EQ(OpenStreamPort("rtp://127.0.0.1:5100", PortDirection::Output, out, error), 0) << error;
    out->SetPacketSize(188);
    // Read now, since the port is destroyed before the datagrams are checked.
    const uint32_t ssrc = dynamic_cast<hwsim::RtpPort&>(*out).Ssrc();
    const auto data = Packets(7 * 4);
    // The board says when the bytes of each write leave: 1 s, then 1 ms, 1 us and 11.111 ms later.
    const uint64_t times[] = {1'000'000'000, 1'001'000'000, 1'001'001'000, 1'012'112'000};
    // Each write is 7 * 188 = 1316 bytes, one full datagram, so the time set just before it is the
    // one its header must carry.
    for (int i = 0; i < 4; ++i) {
        out->SetTime(times[i]);
        out->Write(data.data() + i * 1316, 1316);
    }
    // Three packets more, sent as a short datagram when the port closes: with its RTP header too.
    out->Write(data.data(), 3 * 188);
    // Closing the port sends the last 564 bytes, so this has to come before the tap is read;
    // otherwise the fifth datagram would be missing.
    out.reset();
    const auto got = tap.Datagrams();
    ASSERT_EQ(got.size(), 5u);
    RtpHeader last;
    std::size_t lastAt = 0, lastSize = 0;
    ASSERT_TRUE(hwsim::ParseRtpPacket(got[4].data(), got[4].size(), last, lastAt, lastSize));
    EXPECT_EQ(last.payloadType, 33);
    EXPECT_EQ(lastSize, 3u * 188);
    RtpHeader first;
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        RtpHeader h;
        std::size_t at = 0, size = 0;
        ASSERT_TRUE(hwsim::ParseRtpPacket(got[i].data(), got[i].size(), h, at, size));
        if (i == 0) first = h;
        EXPECT_EQ(got[i][0], 0x80);  // version 2, nothing optional
        EXPECT_EQ(h.payloadType, 33);
        EXPECT_EQ(h.ssrc, ssrc);
        // The cast keeps the difference right across a wrap: 0 after 65535 still gives 1.
        EXPECT_EQ(static_cast<uint16_t>(h.sequence - first.sequence), i);
        EXPECT_EQ(size, 1316u);
        EXPECT_TRUE(std::equal(got[i].begin() + 12, got[i].end(), data.begin() + i * 1316));
    }
    EXPECT_EQ(static_cast<uint16_t>(last.sequence - first.sequence), 4u);
    EXPECT_EQ(last.ssrc, first.ssrc);
    // Timestamps are compared as distances from the first datagram, so the test does not depend on
    // the value the clock starts from.
    auto ticks = [&](int i) {
        RtpHeader h;
        std::size_t at, size;
        hwsim::ParseRtpPacket(got[i].data(), got[i].size(), h, at, size);
        return h.timestamp - first.timestamp;
    };
    EXPECT_EQ(ticks(1), 90u);
    EXPECT_EQ(ticks(2), 90u);  // 1 us is a tenth of a tick
    // 12.112 ms after the first write is 1090.08 ticks. Rounding each step down on its own would
    // give 90 + 0 + 999 = 1089, so this also shows that rounding errors do not add up.
    EXPECT_EQ(ticks(3), 1090u);
}

TEST(RtpPort, RecordTakesPayloadsInSequenceCountsWhatIsLostOrReorderedAndMakesUpNoBytes) {
    ENTER_PRIVATE_NETWORK();
    struct Case {
        const char* name;
        std::vector<std::size_t> order;  // of datagrams 0..999 (seven packets each)
        // Payload indexes expected in the record, in this order. For the swap that is the full
        // ascending run, so 501 must not be recorded ahead of the late 500.
        std::vector<std::size_t> recorded;
        const char* status;
    };
    std::vector<std::size_t> all(1000), dropped, swapped;
    std::iota(all.begin(), all.end(), 0);
    for (std::size_t i : all) {
        if (i != 500) dropped.push_back(i);
        swapped.push_back(i == 500 ? 501 : i == 501 ? 500 : i);
    }
    const Case cases[] = {
        {.name = "datagram 500 dropped",
         .order = dropped,
         .recorded = dropped,
         .status = "RTP lost 1 reordered 0"},
        {.name = "500 and 501 swapped",
         .order = swapped,
         .recorded = all,
         .status = "RTP lost 0 reordered 1"},
    };
    std::vector<std::vector<uint8_t>> payloads;
    // The index seeds the bytes, so neighbouring payloads differ and a swap or a gap shows up in
    // the comparison; seeds repeat only every 256 datagrams.
    for (std::size_t i : all) payloads.push_back(Packets(7, static_cast<uint8_t>(i)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so the counts checked below belong to that case alone.
        porttest::RecordRig rig;
        std::string error;
        ASSERT_EQ(rig.UsePort("rtp://127.0.0.1:5200", error), 0) << error;
        rig.Start();
        SendRtp(5200, payloads, c.order);
        std::vector<uint8_t> expected;
        for (std::size_t i : c.recorded)
            expected.insert(expected.end(), payloads[i].begin(), payloads[i].end());
        porttest::ExpectRecorded(rig, expected);
        // Checked after `ExpectRecorded`, which has waited for the recorded bytes to arrive, so
        // the counts cover the whole run.
        EXPECT_EQ(rig.Board().PortStatusText(PortDirection::Input), c.status);
        const auto stats = rig.Board().PortStatistics(PortDirection::Input);
        // Counts arrivals, not sequence numbers: 999 when one is dropped, 1000 when two are
        // swapped.
        EXPECT_EQ(stats.datagrams, c.order.size());
        EXPECT_EQ(stats.invalid, 0u);
    }
}

TEST(RtpPort, RecordTakesFfmpegsRtpMpegtsOutputByteExact) {
    ENTER_PRIVATE_NETWORK();
    if (!porttest::HaveFfmpeg()) GTEST_SKIP() << "needs ffmpeg";
    const std::string clip = porttest::MakeClip("rtp_clip.ts");
    // ffmpeg sends to a group; the port and a plain socket (the reference: the payloads as they were sent)
    // both hear it.
    porttest::RecordRig rig;
    std::string error;
    ASSERT_EQ(rig.UsePort("rtp://239.1.3.1:5300", error), 0) << error;
    rig.Start();
    // Joined before ffmpeg starts, so the reference has the stream from its first datagram.
    Tap tap(5300, "239.1.3.1");
    const std::string log = ::testing::TempDir() + "rtp_ffmpeg.log";
    // `Run` returns only when ffmpeg has exited, so everything has been sent by the time the tap
    // is read.
    ASSERT_EQ(porttest::Run({"ffmpeg", "-loglevel", "warning", "-y", "-i", clip, "-map", "0", "-c", "copy",
                             "-f", "rtp_mpegts", "rtp://239.1.3.1:5300?ttl=0"},
                            log),
              0)
        << porttest::ReadText(log);
    // The expected bytes come from the tap and not from the clip, because ffmpeg muxes the
    // transport stream anew even when it copies the codecs.
    std::vector<uint8_t> sent;
    uint16_t next = 0;
    const auto datagrams = tap.Datagrams();
    ASSERT_GT(datagrams.size(), 100u);
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        const auto& d = datagrams[i];
        ASSERT_EQ(d[0], 0x80) << "ffmpeg's header has grown";
        // The mask removes the marker bit, which shares this byte with the payload type.
        ASSERT_EQ(d[1] & 0x7F, 33);
        const uint16_t seq = static_cast<uint16_t>(d[2] << 8 | d[3]);
        // A gap in the tap's own copy would otherwise look like an error of the record port.
        // `next` means nothing until one datagram has been seen, so the first is exempt.
        ASSERT_TRUE(i == 0 || seq == next) << "the reference itself lost datagram " << next;
        next = static_cast<uint16_t>(seq + 1);
        sent.insert(sent.end(), d.begin() + 12, d.end());
    }
    porttest::ExpectRecorded(rig, sent);
    EXPECT_EQ(rig.Board().PortStatusText(PortDirection::Input), "RTP lost 0 reordered 0");
}
