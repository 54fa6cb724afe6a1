// SRT through the board's ports, in a network namespace of the test's own.

#include "hwsim/SrtPort.h"

#include <srt/srt.h>

#include "NetworkPortSupport.h"

using hwsim::OpenStreamPort;
using hwsim::PortDirection;
using hwsim::StreamPort;
using porttest::Packets;
using porttest::Play;

namespace {

// Polls about every 10 ms until `done` holds or the time is up. `done` runs at least once and
// usually many times, so its side effects repeat; keepPlaying below makes use of that to go on
// writing.
bool Eventually(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// An SRT listener that turns every caller away.
struct RejectingListener {
    // The socket is created before the constructor's body runs, and the destructor closes it,
    // which frees the port.
    SRTSOCKET s = srt_create_socket();
    explicit RejectingListener(uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        EXPECT_NE(srt_bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), SRT_ERROR);
        EXPECT_NE(srt_listen(s, 1), SRT_ERROR);
        // A hook that returns -1 makes the library refuse the connection during the handshake, so
        // the caller sees a refusal and not a timeout.
        srt_listen_callback(
            s, [](void*, SRTSOCKET, int, const sockaddr*, const char*) { return -1; }, nullptr);
    }
    ~RejectingListener() { srt_close(s); }
};

}  // namespace

TEST(SrtPort, PlayedByACallerArrivesByteExactThroughAListenerInTheRecordFifo) {
    ENTER_PRIVATE_NETWORK();
    porttest::RecordRig rig;
    std::string error;
    // The listener has to be open first, because opening a caller fails when nobody answers.
    ASSERT_EQ(rig.UsePort("srt://127.0.0.1:9000?mode=listener&latency=40", error), 0) << error;
    EXPECT_EQ(rig.Board().PortStatusText(PortDirection::Input), "SRT waiting for a caller");
    rig.Start();
    std::unique_ptr<StreamPort> out;
    // No mode is given here, and the port acts as the caller.
    ASSERT_EQ(OpenStreamPort("srt://127.0.0.1:9000?latency=40", PortDirection::Output, out, error), 0)
        << error;
    EXPECT_TRUE(out->GetStatistics().connected);
    // The caller's open can return before the listening side has noted the connection, so this
    // side is polled.
    ASSERT_TRUE(Eventually([&] { return rig.Board().PortStatistics(PortDirection::Input).connected; }));
    // 7000 packets of 188 bytes make 1000 datagrams of seven packets.
    const auto data = Packets(7000);  // 1.3 MB
    Play(*out, data);
    porttest::ExpectRecorded(rig, data);
    EXPECT_EQ(out->GetStatistics().dropped, 0u);
    // The library's figures reach the status text once it has sampled them.
    ASSERT_TRUE(Eventually([&] { return out->GetStatistics().rttMs > 0; }));
    // Finding the text at position 0 makes this a test of the beginning only; the measured figures
    // after it vary.
    EXPECT_EQ(out->StatusText().rfind("SRT RTT ", 0), 0u) << out->StatusText();
    EXPECT_NE(out->StatusText().find(" lost 0 "), std::string::npos) << out->StatusText();
}

TEST(SrtPort, ARefusedOrUnansweredConnectionAndAPortInUseAreSaidClearly) {
    ENTER_PRIVATE_NETWORK();
    // `port` keeps the listener on 9003 alive while the attempts to take the same port go into
    // `other`.
    std::unique_ptr<StreamPort> port, other;
    std::string error;
    {
        RejectingListener listener(9001);
        EXPECT_EQ(OpenStreamPort("srt://127.0.0.1:9001", PortDirection::Output, port, error), -1);
        // Only the start is compared, up to the bracket, since what follows is the reason for the
        // refusal.
        EXPECT_EQ(
            error.rfind(
                "cannot open stream port \"srt://127.0.0.1:9001\": the SRT connection to 127.0.0.1:9001 "
                "was refused (",
                0),
            0u)
            << error;
    }
    // Nothing listens on 9002, so the open gives up and its message differs from that of a
    // refusal.
    EXPECT_EQ(OpenStreamPort("srt://127.0.0.1:9002?mode=caller", PortDirection::Input, port, error), -1);
    EXPECT_EQ(error,
              "cannot open stream port \"srt://127.0.0.1:9002?mode=caller\": no SRT listener answered at "
              "127.0.0.1:9002");
    ASSERT_EQ(OpenStreamPort("srt://127.0.0.1:9003?mode=listener", PortDirection::Input, port, error), 0)
        << error;
    EXPECT_EQ(OpenStreamPort("srt://127.0.0.1:9003?mode=listener", PortDirection::Input, other, error), -1);
    EXPECT_EQ(error,
              "cannot open stream port \"srt://127.0.0.1:9003?mode=listener\": UDP port 9003 is in use");
    // SRT runs over UDP, so the listener held in `port` also blocks a plain UDP port on the same
    // number.
    EXPECT_EQ(OpenStreamPort("udp://127.0.0.1:9003", PortDirection::Input, other, error), -1);
    EXPECT_EQ(OpenStreamPort("srt://192.0.2.1:9004?mode=listener", PortDirection::Input, other, error), -1);
    EXPECT_EQ(
        error,
        "cannot open stream port \"srt://192.0.2.1:9004?mode=listener\": 192.0.2.1 is not an address of this "
        "computer");
}

TEST(SrtPort, ALinkThatBreaksFailsThePlayPortOnceAndTheCallerConnectsAgain) {
    ENTER_PRIVATE_NETWORK();
    std::string error;
    std::unique_ptr<StreamPort> listener, out;
    ASSERT_EQ(OpenStreamPort("srt://127.0.0.1:9010?mode=listener", PortDirection::Input, listener, error), 0)
        << error;
    ASSERT_EQ(OpenStreamPort("srt://127.0.0.1:9010", PortDirection::Output, out, error), 0) << error;
    out->SetPacketSize(188);
    const auto chunk = Packets(70);
    // Writes ten datagrams' worth of packets (70 * 188 = 13160 bytes) before each check, so the
    // link stays in use while the test waits for its state to change.
    auto keepPlaying = [&](const std::function<bool()>& until) {
        return Eventually([&] {
            out->Write(chunk.data(), chunk.size());
            return until();
        });
    };
    listener.reset();  // the far end goes away
    bool failed = false;
    // TakeFailure clears the failure as it reports it, so the result is latched in `failed`, and
    // once that is true the call is not made again.
    ASSERT_TRUE(keepPlaying([&] { return failed = failed || out->TakeFailure(); }));
    EXPECT_FALSE(out->GetStatistics().connected);
    EXPECT_EQ(out->StatusText(), "SRT not connected");
    EXPECT_FALSE(out->TakeFailure());  // once
    // Packets written while the link is down are dropped and counted; Write does not wait for the
    // link to return.
    const uint64_t droppedWhileDown = out->GetStatistics().dropped;
    EXPECT_GT(droppedWhileDown, 0u);

    // Only the listener is opened again. `out` is the same object throughout and has to reconnect
    // by itself.
    ASSERT_EQ(OpenStreamPort("srt://127.0.0.1:9010?mode=listener", PortDirection::Input, listener, error), 0)
        << error;
    ASSERT_TRUE(keepPlaying([&] { return out->GetStatistics().connected; }));
    uint8_t piece[4096];
    // A connected state alone does not prove that data flows, so the test goes on until the new
    // listener has read something.
    ASSERT_TRUE(keepPlaying([&] { return listener->Read(piece, sizeof piece) > 0; }));
    EXPECT_EQ(piece[0], 0x47);  // whole datagrams of whole packets
    // Still one: connecting again neither adds a failure nor clears the count.
    EXPECT_EQ(out->GetStatistics().failures, 1u);
}

TEST(SrtPort, RecordTakesFfmpegsSrtOutputByteExact) {
    ENTER_PRIVATE_NETWORK();
    if (!porttest::HaveFfmpeg()) GTEST_SKIP() << "needs ffmpeg";
    const std::string clip = porttest::MakeClip("srt_clip.ts");
    // The muxer writes the same bytes whatever it writes them to.
    const std::string reference = ::testing::TempDir() + "srt_reference.ts";
    const std::vector<std::string> mux = {"ffmpeg", "-loglevel", "warning", "-y",   "-i", clip,
                                          "-map",   "0",         "-c",      "copy", "-f", "mpegts"};
    // A copy, because the same command is used twice with different outputs: first the reference
    // file, then the SRT port.
    auto args = mux;
    args.push_back(reference);
    ASSERT_EQ(porttest::Run(args), 0);

    porttest::RecordRig rig;
    std::string error;
    ASSERT_EQ(rig.UsePort("srt://127.0.0.1:9020?mode=listener", error), 0) << error;
    rig.Start();
    // Starting again from `mux` drops the reference path, which would otherwise remain as a second
    // output.
    args = mux;
    // Position 4 is just before "-i", which makes this an option of the input and so sets the
    // reading pace.
    args.insert(args.begin() + 4, "-re");  // at the stream's own pace, as a live encoder sends
    // ffmpeg's own default throws away what it has not sent yet when it closes; linger lets it finish.
    args.push_back("srt://127.0.0.1:9020?mode=caller&linger=3");
    const std::string log = ::testing::TempDir() + "srt_ffmpeg.log";
    ASSERT_EQ(porttest::Run(args, log), 0) << porttest::ReadText(log);
    porttest::ExpectRecorded(rig, porttest::ReadFile(reference));
    const auto stats = rig.Board().PortStatistics(PortDirection::Input);
    // Tells a loss inside the port apart from a difference in what ffmpeg sent.
    EXPECT_EQ(stats.dropped, 0u);
}
