// Multicast through the UDP port, in a network namespace of the test's own.

#include "hwsim/UdpPort.h"

#include <arpa/inet.h>
#include <net/route.h>
#include <sys/ioctl.h>

#include "NetworkPortSupport.h"

using hwsim::OpenStreamPort;
using hwsim::PortDirection;
using hwsim::StreamPort;
using porttest::Packets;
using porttest::Play;

namespace {

// A datagram to `group`:`port` from the local address `from`.
void SendFrom(const char* from, const char* group, uint16_t port, const std::vector<uint8_t>& data) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &a.sin_addr);
    // The port is still zero here, so the kernel picks a free one and only the source address is
    // fixed, which is what a source-specific join filters on.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::inet_pton(AF_INET, group, &a.sin_addr);
    a.sin_port = htons(port);
    EXPECT_EQ(::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a),
              static_cast<ssize_t>(data.size()));
    ::close(fd);
}

// Collects what the port delivers until 20 reads in a row bring nothing. Each empty read is
// followed by a 5 ms sleep, so the port must stay quiet for about 100 ms, and a read with data
// starts the count again.
std::vector<uint8_t> ReadAll(StreamPort& port) {
    std::vector<uint8_t> got;
    uint8_t piece[4096];
    for (int quiet = 0; quiet < 20;) {
        const std::size_t n = port.Read(piece, sizeof piece);
        got.insert(got.end(), piece, piece + n);
        quiet = n ? 0 : quiet + 1;
        if (!n) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return got;
}

// Adds or removes the namespace's multicast route (a network that stops carrying a group).
bool MulticastRoute(bool on) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    rtentry route{};
    auto& dst = reinterpret_cast<sockaddr_in&>(route.rt_dst);
    auto& mask = reinterpret_cast<sockaddr_in&>(route.rt_genmask);
    dst.sin_family = mask.sin_family = AF_INET;
    // The leading bits 1110 under a four-bit mask cover the whole IPv4 multicast range, so this
    // one route serves every 239.x group used in these tests.
    dst.sin_addr.s_addr = htonl(0xE0000000u);
    mask.sin_addr.s_addr = htonl(0xF0000000u);
    char dev[] = "lo";
    route.rt_dev = dev;
    route.rt_flags = RTF_UP;
    const bool ok = ::ioctl(fd, on ? SIOCADDRT : SIOCDELRT, &route) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

TEST(UdpPort, MulticastPlayedToAGroupArrivesByteExactInTheRecordFifo) {
    ENTER_PRIVATE_NETWORK();
    for (const char* play : {"udp://239.1.2.3:5000?ttl=1&loop=1", "udp://239.1.2.3:5000?iface=lo",
                             "udp://239.1.2.3:5000?iface=127.0.0.1&ttl=0"}) {
        SCOPED_TRACE(play);
        porttest::RecordRig rig;
        std::string error;
        ASSERT_EQ(rig.UsePort("udp://239.1.2.3:5000?iface=lo", error), 0) << error;
        // The receiver is up before the first datagram goes out, because UDP keeps nothing for a
        // listener that joins later.
        rig.Start();
        std::unique_ptr<StreamPort> out;
        ASSERT_EQ(OpenStreamPort(play, PortDirection::Output, out, error), 0) << error;
        const auto data = Packets(10000);  // 1.88 MB
        // Playing runs on its own thread while this one empties the record side. The lambda refers
        // to out and data, so it has to finish before they leave scope.
        auto sent = std::async(std::launch::async, [&] {
            Play(*out, data);
            Play(*out, Packets(100, 9));  // more after it, so that the record FIFO lets the last blocks go
        });
        const auto got = rig.Read(data.size(), 10);
        sent.get();
        EXPECT_TRUE(got == data);
        // With 7 packets of 188 bytes to a datagram, 10000 packets make 1428 full ones and one of
        // 4 packets; the 100 after them make 14 full ones and one of 2.
        EXPECT_EQ(out->GetStatistics().datagrams, 1429u + 15u);  // each piece ends with a short datagram
        EXPECT_EQ(out->GetStatistics().dropped, 0u);
    }
}

TEST(UdpPort, ASourceSpecificJoinHearsOnlyThatSource) {
    ENTER_PRIVATE_NETWORK();
    std::unique_ptr<StreamPort> in;
    std::string error;
    ASSERT_EQ(OpenStreamPort("udp://239.1.2.4:5002?source=127.0.0.2", PortDirection::Input, in, error), 0)
        << error;
    const auto wanted = Packets(7, 1), other = Packets(7, 2);
    // The unwanted sender speaks both before and after the wanted one, to the same group and port,
    // so only the source filter can tell them apart.
    SendFrom("127.0.0.3", "239.1.2.4", 5002, other);
    SendFrom("127.0.0.2", "239.1.2.4", 5002, wanted);
    SendFrom("127.0.0.3", "239.1.2.4", 5002, other);
    EXPECT_TRUE(ReadAll(*in) == wanted);

    // Without a source every sender to the group is heard; another group on the same port is not.
    std::unique_ptr<StreamPort> any;
    ASSERT_EQ(OpenStreamPort("udp://239.1.2.4:5003", PortDirection::Input, any, error), 0) << error;
    SendFrom("127.0.0.3", "239.1.2.4", 5003, other);
    SendFrom("127.0.0.3", "239.1.2.5", 5003, wanted);
    SendFrom("127.0.0.2", "239.1.2.4", 5003, wanted);
    auto both = other;
    both.insert(both.end(), wanted.begin(), wanted.end());
    EXPECT_TRUE(ReadAll(*any) == both);
}

TEST(UdpPort, APortInUseAndAGroupThatCannotBeJoinedAreSaidClearly) {
    ENTER_PRIVATE_NETWORK();
    std::unique_ptr<StreamPort> first, second;
    std::string error;
    ASSERT_EQ(OpenStreamPort("udp://127.0.0.1:5010", PortDirection::Input, first, error), 0) << error;
    // first still holds the port, and a unicast address is not shared, even between the udp and
    // rtp schemes.
    EXPECT_EQ(OpenStreamPort("rtp://127.0.0.1:5010", PortDirection::Input, second, error), -1);
    EXPECT_EQ(error, "cannot open stream port \"rtp://127.0.0.1:5010\": UDP port 5010 is in use");
    // Listeners to one group share its port.
    ASSERT_EQ(OpenStreamPort("udp://239.1.2.6:5011", PortDirection::Input, first, error), 0) << error;
    EXPECT_EQ(OpenStreamPort("udp://239.1.2.6:5011", PortDirection::Input, second, error), 0) << error;
    // IPv6 multicast has no route in the namespace.
    EXPECT_EQ(OpenStreamPort("udp://[ff3e::1]:5012", PortDirection::Input, second, error), -1);
    EXPECT_EQ(error,
              "cannot open stream port \"udp://[ff3e::1]:5012\": cannot join the multicast group ff3e::1: "
              "No such device");
    // Naming the interface makes the join independent of a route lookup, so the same group now
    // succeeds.
    EXPECT_EQ(OpenStreamPort("udp://[ff3e::1]:5012?iface=lo&source=::1", PortDirection::Input, second, error),
              0)
        << error;
    // The source lies in the multicast range itself, so the port is refused as "bad", unlike the
    // failures above, which say "cannot open".
    EXPECT_EQ(OpenStreamPort("udp://239.1.2.6:5013?source=239.1.2.7", PortDirection::Input, second, error),
              -1);
    EXPECT_EQ(error,
              "bad stream port \"udp://239.1.2.6:5013?source=239.1.2.7\": the source \"239.1.2.7\" is a "
              "group, not a sender");
}

TEST(UdpPort, ANetworkThatStopsCarryingTheGroupFailsThePortOnceUntilItCarriesItAgain) {
    ENTER_PRIVATE_NETWORK();
    std::unique_ptr<StreamPort> out;
    std::string error;
    ASSERT_EQ(OpenStreamPort("udp://239.1.2.8:5020", PortDirection::Output, out, error), 0) << error;
    // 70 packets are 10 datagrams, the unit of the counts below.
    const auto data = Packets(70);
    out->Write(data.data(), data.size());
    EXPECT_FALSE(out->TakeFailure());
    ASSERT_TRUE(MulticastRoute(false));
    out->Write(data.data(), data.size());
    ASSERT_TRUE(MulticastRoute(true));
    // The failure is remembered: it is reported although the route is back by now.
    EXPECT_TRUE(out->TakeFailure());
    EXPECT_FALSE(out->TakeFailure());  // once per failure
    EXPECT_EQ(out->GetStatistics().failures, 1u);
    EXPECT_EQ(out->GetStatistics().dropped, 10u);
    out->Write(data.data(), data.size());
    // 10 from the first write and 10 from the last; the 10 lost in between count only as dropped.
    EXPECT_EQ(out->GetStatistics().datagrams, 20u);
}
