/*
 * Opens stream ports from their text form and checks both the error messages and the bytes they
 * carry. The UDP tests put a plain socket at the other end, so datagram boundaries can be seen on
 * output and chosen on input. File and pipe ports are written through one port and read back
 * through another. Opening reports through a return code, an error text and the port pointer, and
 * the tables check that the three agree.
 */
#include "hwsim/StreamPort.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <numeric>

using hwsim::OpenStreamPort;
using hwsim::PortDirection;
using hwsim::StreamPort;

namespace {

// A UDP socket on 127.0.0.1 with a port of the system's choosing.
struct UdpPeer {
    // Used as the receiver for output ports and as the sender for input ports; the destructor
    // closes it, which frees its port number.
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    uint16_t port = 0;
    UdpPeer() {
        // sin_port stays zero, which asks the system for a free port; getsockname then tells which
        // one it gave.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // A missing datagram makes Receive give up after two seconds instead of hanging the test.
        timeval tv{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~UdpPeer() { ::close(fd); }
    // Takes one datagram per call, so the size of the result is the size that was sent. The result
    // is empty after a timeout or an error.
    std::vector<uint8_t> Receive() {
        std::vector<uint8_t> d(65536);
        ssize_t n = ::recv(fd, d.data(), d.size(), 0);
        d.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return d;
    }
};

// Values count up from `start` and wrap after 255. Since 1316 is 5 * 256 + 36, neighbouring
// datagrams of that size begin with different values, so a swapped or repeated one shows up in a
// comparison.
std::vector<uint8_t> Bytes(std::size_t n, uint8_t start = 0) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), start);
    return v;
}

}  // namespace

TEST(StreamPort, PortStringsOpenOrSayWhatIsWrong) {
    struct Case {
        const char* spec;
        int rc;
        const char* error;
    };
    // All of these are opened for output, where UDP takes ttl, iface and loop; "source" is
    // therefore an unknown option here although an input port accepts it. The wording separates
    // text that is malformed ("bad stream port") from a well-formed port that the system will not
    // open ("cannot open stream port").
    const Case cases[] = {
        {"null", 0, ""},
        {"pipe:x", 0, ""},
        {"udp://127.0.0.1:5004", 0, ""},
        {"", -1, "bad stream port \"\": expected null, file:PATH, udp://HOST:PORT, rtp://HOST:PORT, srt://HOST:PORT or pipe:NAME"},
        {"tcp://127.0.0.1:5004", -1, "bad stream port \"tcp://127.0.0.1:5004\": expected null, file:PATH, udp://HOST:PORT, rtp://HOST:PORT, srt://HOST:PORT or pipe:NAME"},
        {"file:", -1, "bad stream port \"file:\": expected file:PATH"},
        {"pipe:", -1, "bad stream port \"pipe:\": expected pipe:NAME"},
        {"udp://127.0.0.1", -1, "bad stream port \"udp://127.0.0.1\": expected udp://HOST:PORT"},
        {"udp://:5004", -1, "bad stream port \"udp://:5004\": expected udp://HOST:PORT"},
        {"udp://127.0.0.1:0", -1, "bad stream port \"udp://127.0.0.1:0\": the UDP port must be 1 to 65535"},
        {"udp://127.0.0.1:70000", -1, "bad stream port \"udp://127.0.0.1:70000\": the UDP port must be 1 to 65535"},
        {"udp://127.0.0.1:50x", -1, "bad stream port \"udp://127.0.0.1:50x\": the UDP port must be 1 to 65535"},
        {"file:/nonexistent-dir/out.ts", -1, "cannot open stream port \"file:/nonexistent-dir/out.ts\": No such file or directory"},
        {"udp://127.0.0.1:5004?ttl=4", 0, ""},
        {"rtp://127.0.0.1:5004", 0, ""},
        {"udp://127.0.0.1:5004?tll=4", -1, "bad stream port \"udp://127.0.0.1:5004?tll=4\": unknown option \"tll\" (takes ttl, iface, loop)"},
        {"udp://127.0.0.1:5004?ttl", -1, "bad stream port \"udp://127.0.0.1:5004?ttl\": the option \"ttl\" needs a value (ttl=...)"},
        {"udp://127.0.0.1:5004?ttl=1&ttl=2", -1, "bad stream port \"udp://127.0.0.1:5004?ttl=1&ttl=2\": the option \"ttl\" is given twice"},
        {"udp://239.1.1.1:5004?ttl=256", -1, "bad stream port \"udp://239.1.1.1:5004?ttl=256\": the option \"ttl\" must be 0 to 255"},
        {"udp://239.1.1.1:5004?loop=yes", -1, "bad stream port \"udp://239.1.1.1:5004?loop=yes\": the option \"loop\" must be 0 to 1"},
        {"udp://239.1.1.1:5004?iface=nosuch0", -1, "bad stream port \"udp://239.1.1.1:5004?iface=nosuch0\": unknown network interface \"nosuch0\""},
        {"udp://127.0.0.1:5004?loop=1", -1, "bad stream port \"udp://127.0.0.1:5004?loop=1\": the option \"loop\" is for a multicast group"},
        {"udp://239.1.1.1:5004?source=10.0.0.1", -1, "bad stream port \"udp://239.1.1.1:5004?source=10.0.0.1\": unknown option \"source\" (takes ttl, iface, loop)"},
        {"rtp://no-such-host.invalid:5004", -1, "bad stream port \"rtp://no-such-host.invalid:5004\": unknown host \"no-such-host.invalid\""},
        {"rtp://127.0.0.1:99999", -1, "bad stream port \"rtp://127.0.0.1:99999\": the UDP port must be 1 to 65535"},
        {"srt://127.0.0.1:0", -1, "bad stream port \"srt://127.0.0.1:0\": the SRT port must be 1 to 65535"},
        {"srt://127.0.0.1:9000?mode=rendezvous", -1, "bad stream port \"srt://127.0.0.1:9000?mode=rendezvous\": the option \"mode\" must be caller or listener"},
        {"srt://127.0.0.1:9000?latency=-5", -1, "bad stream port \"srt://127.0.0.1:9000?latency=-5\": the option \"latency\" must be 0 to 60000"},
        {"srt://127.0.0.1:9000?ttl=4", -1, "bad stream port \"srt://127.0.0.1:9000?ttl=4\": unknown option \"ttl\" (takes mode, latency)"},
        {"srt://239.1.1.1:9000", -1, "bad stream port \"srt://239.1.1.1:9000\": SRT does not run to a multicast group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        // Port and error text are new for each case, so nothing left from an earlier one can
        // satisfy the checks.
        std::unique_ptr<StreamPort> port;
        std::string error;
        EXPECT_EQ(OpenStreamPort(c.spec, PortDirection::Output, port, error), c.rc);
        // Also covers success, where the error text has to be empty.
        EXPECT_EQ(error, c.error);
        // A port is handed out exactly when the return code is 0.
        EXPECT_EQ(port != nullptr, c.rc == 0);
    }
}

TEST(StreamPort, RecordPortStringsSayWhatIsWrong) {
    struct Case {
        const char* spec;
        const char* error;
    };
    // For input the option list is iface and source, and the address is a local one to bind: an
    // output port may name a remote host, while here an address this computer lacks is an error. A
    // source is accepted only together with a multicast group, and it is resolved like a host
    // name.
    const Case cases[] = {
        {"udp://127.0.0.1:5004?ttl=1", "bad stream port \"udp://127.0.0.1:5004?ttl=1\": unknown option \"ttl\" (takes iface, source)"},
        {"udp://127.0.0.1:5004?source=127.0.0.2", "bad stream port \"udp://127.0.0.1:5004?source=127.0.0.2\": the option \"source\" is for a multicast group"},
        {"rtp://192.0.2.1:5004", "cannot open stream port \"rtp://192.0.2.1:5004\": 192.0.2.1 is not an address of this computer"},
        {"udp://239.1.1.1:5004?source=no-such-host.invalid", "bad stream port \"udp://239.1.1.1:5004?source=no-such-host.invalid\": unknown source \"no-such-host.invalid\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        std::unique_ptr<StreamPort> port;
        std::string error;
        EXPECT_EQ(OpenStreamPort(c.spec, PortDirection::Input, port, error), -1);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(port, nullptr);
    }
}

TEST(StreamPort, UdpOutputCutsSevenPacketsPerDatagramOr1316Bytes) {
    struct Case {
        uint32_t packetSize;
        std::size_t datagram;
    };
    // Seven packets give 7 * 188 = 1316, 7 * 204 = 1428 and 7 * 192 = 1344 bytes. A packet size of
    // 0 falls back to 1316.
    for (Case c : {Case{188, 1316}, Case{204, 1428}, Case{192, 1344}, Case{0, 1316}}) {
        SCOPED_TRACE(c.packetSize);
        // Created before the port, whose address needs the number the system gave this socket.
        UdpPeer peer;
        std::unique_ptr<StreamPort> port;
        std::string error;
        ASSERT_EQ(OpenStreamPort("udp://127.0.0.1:" + std::to_string(peer.port), PortDirection::Output, port, error), 0);
        // Set before the first write, because it decides where the datagrams are cut.
        port->SetPacketSize(c.packetSize);
        // Two full datagrams and 100 bytes that do not fill a third.
        auto data = Bytes(2 * c.datagram + 100);
        // 500 bytes are less than any of the datagram sizes, so the first datagram has to be
        // joined from both writes.
        port->Write(data.data(), 500);  // pieces that do not line up with datagrams
        port->Write(data.data() + 500, data.size() - 500);
        auto first = peer.Receive();
        auto second = peer.Receive();
        // Asserted, because the comparisons below would read past the expected data if a datagram
        // were longer.
        ASSERT_EQ(first.size(), c.datagram);
        ASSERT_EQ(second.size(), c.datagram);
        EXPECT_TRUE(std::equal(first.begin(), first.end(), data.begin()));
        EXPECT_TRUE(std::equal(second.begin(), second.end(), data.begin() + static_cast<std::ptrdiff_t>(c.datagram)));
        // Without a flush the last 100 bytes stay in the port, waiting for a full datagram.
        port->Flush();  // the rest goes when flushed
        EXPECT_EQ(peer.Receive().size(), 100u);
    }
}

TEST(StreamPort, UdpInputHandsOutDatagramsInOrderAcrossSmallReads) {
    // Find a free port, then let the input port bind it.
    uint16_t free;
    {
        // The probe lives only in this block; its socket has to be closed before the input port
        // can bind the same number.
        UdpPeer probe;
        free = probe.port;
    }
    std::unique_ptr<StreamPort> port;
    std::string error;
    ASSERT_EQ(OpenStreamPort("udp://127.0.0.1:" + std::to_string(free), PortDirection::Input, port, error), 0) << error;
    // Only its socket is used, as a source to send from; its own port number does not matter.
    UdpPeer sender;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(free);
    // 3948 bytes starting at 7, sent below as three datagrams of 1316.
    auto data = Bytes(3 * 1316, 7);
    for (int i = 0; i < 3; ++i)
        ::sendto(sender.fd, data.data() + i * 1316, 1316, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    std::vector<uint8_t> got;
    // Smaller than a datagram, so the port has to keep the unread part for the next call: 1316
    // bytes need at least two reads.
    uint8_t piece[1000];
    // Read returns 0 when nothing has arrived yet, so the loop sleeps 5 ms and tries again. The
    // limit of 200 tries bounds the wait to about a second of sleeping if a datagram is missing.
    for (int tries = 0; tries < 200 && got.size() < data.size(); ++tries) {
        std::size_t n = port->Read(piece, sizeof piece);
        // Only the first n bytes are new; the rest of `piece` is left from earlier reads.
        got.insert(got.end(), piece, piece + n);
        if (n == 0)
            usleep(5000);
    }
    EXPECT_EQ(got, data);
    EXPECT_EQ(port->Read(piece, sizeof piece), 0u);  // nothing more: no waiting
}

TEST(StreamPort, FileAndPipePortsCarryBytesUnchanged) {
    std::string path = ::testing::TempDir() + "streamport_test.bin";
    auto data = Bytes(10000, 3);
    {
        // The block ends the output port's life before the file is opened for reading, so the read
        // does not depend on when written bytes reach the disk.
        std::unique_ptr<StreamPort> out;
        std::string error;
        ASSERT_EQ(OpenStreamPort("file:" + path, PortDirection::Output, out, error), 0);
        out->Write(data.data(), data.size());
        EXPECT_EQ(out->BytesWritten(), data.size());
    }
    std::unique_ptr<StreamPort> in;
    std::string error;
    ASSERT_EQ(OpenStreamPort("file:" + path, PortDirection::Input, in, error), 0);
    // Twice the size of the file, to show that a read at the end returns the 10000 bytes there are
    // and does not fill up the buffer.
    std::vector<uint8_t> back(20000);
    EXPECT_EQ(in->Read(back.data(), back.size()), data.size());
    back.resize(data.size());
    EXPECT_EQ(back, data);
    std::remove(path.c_str());

    // Two ports opened with the same pipe name are joined: what goes into the output port comes
    // out of the input port.
    std::unique_ptr<StreamPort> pipeOut, pipeIn;
    ASSERT_EQ(OpenStreamPort("pipe:port-test", PortDirection::Output, pipeOut, error), 0);
    ASSERT_EQ(OpenStreamPort("pipe:port-test", PortDirection::Input, pipeIn, error), 0);
    // Written in full before anything is read, so the pipe has to hold all 10000 bytes by itself.
    pipeOut->Write(data.data(), data.size());
    std::vector<uint8_t> viaPipe(data.size());
    // A read shorter than what is waiting leaves the remaining 6000 bytes in the pipe for the next
    // one.
    EXPECT_EQ(pipeIn->Read(viaPipe.data(), 4000), 4000u);
    EXPECT_EQ(pipeIn->Read(viaPipe.data() + 4000, 10000), 6000u);
    EXPECT_EQ(viaPipe, data);
}
