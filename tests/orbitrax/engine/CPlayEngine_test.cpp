// The play engine over the simulated board in virtual time: what leaves the play port, byte for byte.

#include "orbitrax/engine/CPlayEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "SimCardFixture.h"
#include "tests/support/StreamBuilder.h"
#include "tests/support/TempFiles.h"
#include "ts/Crc32.h"
#include "ts/PacketView.h"
#include "orbitrax/engine/CPcrRestamper.h"
#include "orbitrax/engine/CTimeTableClock.h"

using namespace orbitrax;
using cardtest::SimCard;
using cardtest::WaitUntil;
using test::Bytes;

namespace {

Bytes AsBytes(const test::Packet& p) { return Bytes(p.begin(), p.end()); }

// A TS packet of one PID with its continuity counter; options add a PCR, a PES start with PTS/DTS, or a TDT.
Bytes Packet(int pid, int cc, int filler = 0) {
    return AsBytes(test::MakePacket(uint16_t(pid), false, uint8_t(cc), 0, uint8_t(filler)));
}

Bytes PcrPacket(int pid, int cc, uint64_t pcr) {
    return AsBytes(test::PcrPacket(uint16_t(pid), uint8_t(cc), pcr, true, 0));
}

Bytes PesPacket(int pid, int cc, uint64_t pts, uint64_t dts) {
    return AsBytes(test::PesPacket(uint16_t(pid), uint8_t(cc), 0xE0, pts, dts, 0));
}

// The section carries MJD 0xE35A and the BCD time 12:00:00. Its eight bytes fit into one packet,
// so the front of the packetized list is the whole table.
Bytes TdtPacket(int cc) {
    uint8_t counter = uint8_t(cc);
    return AsBytes(test::Packetize(kTdtTotPid, {0x70, 0x70, 0x05, 0xE3, 0x5A, 0x12, 0x00, 0x00}, counter).front());
}

Bytes Join(const std::vector<Bytes>& packets) {
    Bytes all;
    for (const auto& p : packets) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::string WriteFile(const std::string& name, const Bytes& data) {
    // The process id keeps test processes that run side by side from writing over each other's
    // files.
    const auto path = std::filesystem::temp_directory_path() / ("playengine_" + name + std::to_string(getpid()));
    test::WriteFile(path.string(), data);
    return path.string();
}

// Gathers the engine's messages in order of arrival. The engine sends them from its own thread
// while the test thread reads the list, so each method takes the lock, and All returns a copy.
struct Events {
    std::mutex lock;
    std::vector<std::pair<EngineEvent, intptr_t>> list;
    void Clear() {
        std::lock_guard<std::mutex> g(lock);
        list.clear();
    }
    void Add(EngineEvent c, intptr_t v) {
        std::lock_guard<std::mutex> g(lock);
        list.emplace_back(c, v);
    }
    int Count(EngineEvent code) {
        std::lock_guard<std::mutex> g(lock);
        int n = 0;
        for (auto& e : list) n += e.first == code;
        return n;
    }
    // Gives 0 when no such event has arrived, so a caller that expects the value 0 needs Count as
    // well.
    intptr_t Last(EngineEvent code) {
        std::lock_guard<std::mutex> g(lock);
        intptr_t v = 0;
        for (auto& e : list)
            if (e.first == code) v = e.second;
        return v;
    }
    std::vector<intptr_t> All(EngineEvent code) {
        std::lock_guard<std::mutex> g(lock);
        std::vector<intptr_t> v;
        for (auto& e : list)
            if (e.first == code) v.push_back(e.second);
        return v;
    }
};

class PlayEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sim.card->OpenCard(), 0);
        sim.clock->SetRate(27'000'000, 1);
        // Naming the pipe after the running test gives the port opened below and the reader in
        // `out` the same pipe, and keeps the tests apart.
        pipeName = std::string("play-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::unique_ptr<hwsim::StreamPort> port;
        std::string error;
        ASSERT_EQ(hwsim::OpenStreamPort("pipe:" + pipeName, hwsim::PortDirection::Output, port, error), 0);
        sim.Board().SetPlayPort(std::move(port));
        out = hwsim::Pipe::Get(pipeName);
        // Drops whatever the pipe may already hold, so that the first byte a test reads comes from
        // its own playback.
        out->TakeAll();
        PlayEngineSinks sinks;
        // Both ways of sending a message end in the same list, so a test sees one order of events
        // whichever of them the engine picks.
        sinks.post = [this](EngineEventMessage e) { events.Add(e.event, e.value); };
        sinks.send = [this](EngineEventMessage e) { events.Add(e.event, e.value); };
        // Time and zone are fixed at 0, which keeps the host's clock out of the rewritten time
        // tables.
        sinks.nowSeconds = [] { return int64_t{0}; };
        sinks.utcOffsetSeconds = [] { return int64_t{0}; };
        PlayEngineTimings t;
        t.pumpWaitMs = 10;
        engine = std::make_unique<PlayEngine>(*sim.card, sinks, t);
    }
    void TearDown() override {
        // The engine has to go first: its destructor joins the thread, which could otherwise still
        // read the files removed below or add to the events.
        engine.reset();
        for (auto& f : files) std::filesystem::remove(f);
    }

    using PlayEngine = CPlayEngine;

    // Builds settings for a range that starts at the file's first byte. The path depends on the
    // test's name alone, so a second call in the same test replaces the contents of the first
    // file.
    PlaySettings Ts(const Bytes& file, uint64_t packets) {
        PlaySettings s;
        s.path = WriteFile(pipeName, file);
        files.push_back(s.path);
        s.count = packets;
        // 1/1 stands for 27 Mbit/s, which makes a 188-byte packet last 188 x 8 = 1504 ticks of the
        // 27 MHz clock.
        s.playRate = s.timeBase = RateRatio{1, 1};
        return s;
    }

    // Advances board time until `bytes` have left the port (or the engine has ended and drained).
    Bytes Collect(std::size_t bytes) {
        Bytes got;
        const bool ok = WaitUntil(
            [&] {
                // Board time is virtual and stands still unless it is advanced, so the wait itself
                // has to move it. Whole chunks are taken from the pipe, and the result can be
                // longer than asked for; callers that compare it as a whole cut it first.
                sim.Board().Advance(2'000'000);
                auto more = out->TakeAll();
                got.insert(got.end(), more.begin(), more.end());
                return got.size() >= bytes;
            },
            20.0);
        EXPECT_TRUE(ok) << "only " << got.size() << " of " << bytes << " bytes left the port";
        return got;
    }

    // Runs the board until the playback has ended by itself and its end message is in, and returns what
    // left the port.
    Bytes Drain() {
        // Waits for the end of the playback and for its message, so a caller can read the events
        // at once. A test with several runs has to clear the events in between, or the earlier
        // RunEnded would already satisfy the count.
        EXPECT_TRUE(WaitUntil([&] {
            sim.Board().Advance(1'000'000);
            return !engine->Playing() && events.Count(EngineEvent::RunEnded) > 0;
        }));
        return out->TakeAll();
    }

    // Members are destroyed from the last to the first, so the engine goes before the events, the
    // pipe and the card it refers to.
    SimCard sim;
    std::string pipeName;
    std::shared_ptr<hwsim::Pipe> out;
    Events events;
    std::unique_ptr<CPlayEngine> engine;
    std::vector<std::string> files;
};

// The expected output of a looped range, with the last copy cut to the exact size. The unit must
// not be empty, or the loop would not end.
Bytes Repeat(const Bytes& unit, std::size_t size) {
    Bytes r;
    while (r.size() < size) r.insert(r.end(), unit.begin(), unit.end());
    r.resize(size);
    return r;
}

TEST_F(PlayEngineTest, UpdateOffLoopsExactlyTheRangePassAfterPass) {
    std::vector<Bytes> packets;
    for (int i = 0; i < 40; ++i) packets.push_back(Packet(0x100 + i, i, i));
    const Bytes file = Join(packets);
    PlaySettings s = Ts(file, 25);
    // The start is given in bytes and the count in packets: packets 10 to 34 of 40 are played.
    // Spare packets on both sides, each with a PID of its own, make a read beyond either end
    // visible.
    s.startOffset = 10 * 188;
    s.loop = true;
    const Bytes range(file.begin() + 10 * 188, file.begin() + 35 * 188);
    ASSERT_EQ(engine->Start(s), 0);
    const std::size_t want = 9u << 20;  // past the prefill, over many passes
    Bytes got = Collect(want);
    got.resize(want);
    EXPECT_EQ(got, Repeat(range, want));
    EXPECT_EQ(engine->Stop(), 0);
    // A pass is 25 x 188 = 4700 bytes, so 9 MB hold about 2007 passes; 1000 is a loose lower
    // bound.
    EXPECT_GT(events.Count(EngineEvent::NewPass), 1000);
    EXPECT_EQ(events.All(EngineEvent::Phase), std::vector<intptr_t>{kPhaseDisk});
    EXPECT_EQ(events.Count(EngineEvent::RunEnded), 0);  // a stop is not a result
}

TEST_F(PlayEngineTest, WithoutLoopTheRangeLeavesOnceThenWholeNullPacketsAndResult1000) {
    // After the range only whole null packets of the output size follow: a receiver parses every byte
    // (the tail was once 0xFF stuffing, which no TS receiver can read).
    for (uint32_t size : {188u, 204u}) {
        SCOPED_TRACE(size);
        events.Clear();
        std::vector<Bytes> packets;
        for (int i = 0; i < 30; ++i) packets.push_back(Packet(0x200, i, i));
        PlaySettings s = Ts(Join(packets), 30);
        s.outputPacketSize = size;
        ASSERT_EQ(engine->Start(s), 0);
        const Bytes got = Drain();
        ASSERT_GE(got.size(), 31u * size);
        EXPECT_EQ(got.size() % size, 0u);
        // The tail must end on a whole packet and on a whole 4096-byte block at once. For 188
        // bytes that happens every 192512 bytes and for 204 every 208896, which is 1024 packets in
        // both cases.
        EXPECT_EQ(got.size() % 4096, 0u);
        for (std::size_t i = 0; i < got.size() / size; ++i) {
            const uint8_t* p = &got[i * size];
            if (i < 30) {
                // The comparison covers the 188 bytes of the TS packet; with 204-byte output the
                // 16 bytes after them are not looked at here.
                EXPECT_TRUE(std::equal(p, p + 188, packets[i].begin())) << i;
                continue;
            }
            const ts::PacketView v(std::span<const uint8_t>(p, 188));
            ASSERT_TRUE(v.HasSync() && v.Pid() == ts::kNullPid) << "packet " << i;
            ASSERT_TRUE(std::all_of(p + 4, p + 188, [](uint8_t b) { return b == 0xFF; })) << "packet " << i;
        }
        EXPECT_EQ(events.Last(EngineEvent::RunEnded), kPlayEnded);
        EXPECT_TRUE(engine->Draining());  // the empty FIFO at the end was no underrun
    }
}

TEST_F(PlayEngineTest, AFileShorterThanItsRangeIsReadAgainFromTheRangeStart) {
    // The range asks for 25 packets from packet 2 of a file that now holds 12: it plays 2..11, 2..11,
    // 2..6 and ends as a whole range does, counters continuing at each seam.
    std::vector<Bytes> packets;
    for (int i = 0; i < 12; ++i) packets.push_back(Packet(0x210, i, i));
    PlaySettings s = Ts(Join(packets), 25);
    s.startOffset = 2 * 188;
    s.update = true;
    ASSERT_EQ(engine->Start(s), 0);
    const Bytes got = Drain();
    ASSERT_GE(got.size(), 25u * 188);
    for (int i = 0; i < 25; ++i) {
        // Ten packets are left from packet 2 to the end of the file, so output packet 10 is file
        // packet 2 again.
        const int from = 2 + i % 10;
        const ts::PacketView v(std::span<const uint8_t>(&got[i * 188], 188));
        // At the first seam file packet 2 leaves with counter 12, not its own 2. The payload is
        // compared from byte 4 on because the header differs there.
        EXPECT_EQ(v.ContinuityCounter(), (2 + i) & 15) << i;
        EXPECT_TRUE(std::equal(&got[i * 188 + 4], &got[i * 188 + 188], packets[from].begin() + 4)) << i;
    }
    EXPECT_EQ(events.Last(EngineEvent::RunEnded), kPlayEnded);
    // The 25 packets are read as 10 + 10 + 5, which takes two returns to the start of the range.
    EXPECT_EQ(events.Count(EngineEvent::NewPass), 2);

    // A file that has nothing left at the range's start is a read error, not a loop without end.
    events.Clear();
    // 12 x 188 is exactly the end of the file, so going back to the range's start would find no
    // data however often it was tried.
    s.startOffset = 12 * 188;
    ASSERT_EQ(engine->Start(s), 0);
    ASSERT_TRUE(WaitUntil([&] { return !engine->Playing(); }));
    EXPECT_EQ(events.Last(EngineEvent::RunEnded), kPlayReadError);
}

TEST_F(PlayEngineTest, ARamCopyFilledByAWholePassIsPlayedFromRamNextTime) {
    std::vector<Bytes> packets;
    for (int i = 0; i < 50; ++i) packets.push_back(Packet(0x220, i, i));
    const Bytes file = Join(packets);
    std::vector<uint8_t> buffer(file.size());
    PlaySettings s = Ts(file, 50);
    s.ramMode = true;
    // The engine fills the caller's memory, so the buffer has to live until the playback has
    // ended. The last member asks for a fresh copy, since the buffer holds nothing yet.
    s.ram = PlayRam{buffer.data(), buffer.size(), true};
    ASSERT_EQ(engine->Start(s), 0);  // 27 Mbit/s: copied while the first pass plays
    Bytes got = Drain();
    // Null packets follow the range in the output, so the comparison stops at the file's length.
    EXPECT_TRUE(std::equal(file.begin(), file.end(), got.begin()));
    EXPECT_EQ(buffer, file);
    EXPECT_FALSE(engine->RamReload());

    events.Clear();
    std::filesystem::remove(s.path);  // played from RAM, the file is not needed
    // RamReload is false after a complete pass, and passing it on tells the next Start to use the
    // copy. With the file removed, a second read from disk could not succeed.
    s.ram.reload = engine->RamReload();
    ASSERT_EQ(engine->Start(s), 0);
    got = Drain();
    EXPECT_TRUE(std::equal(file.begin(), file.end(), got.begin()));
    EXPECT_EQ(events.All(EngineEvent::Phase), std::vector<intptr_t>{kPhaseRam});
    EXPECT_EQ(events.Last(EngineEvent::RunEnded), kPlayEnded);
}

TEST_F(PlayEngineTest, WithoutAnOutputClockTheEndOfARangeIsAnOutputErrorNotAWaitForEver) {
    PlayEngineTimings t;
    t.pumpWaitMs = 10;
    t.drainGraceMs = 50;
    PlayEngineSinks sinks;
    sinks.send = [this](EngineEventMessage e) { events.Add(e.event, e.value); };
    // The replacement is built before the old engine is destroyed; neither is playing at that
    // moment. It is needed because the timings are handed over in the constructor.
    engine = std::make_unique<CPlayEngine>(*sim.card, sinks, t);
    // A rate of 0 leaves the two packets in the FIFO. Without the drain grace the engine would
    // wait for an empty FIFO that never comes, however far board time is advanced.
    sim.clock->SetRate(0, 1);  // nothing leaves the FIFO
    PlaySettings s = Ts(Join({Packet(0x230, 0), Packet(0x230, 1)}), 2);
    ASSERT_EQ(engine->Start(s), 0);
    EXPECT_TRUE(WaitUntil(
        [&] {
            sim.Board().Advance(1'000'000);
            return !engine->Playing();
        },
        10.0));
    EXPECT_EQ(events.Last(EngineEvent::RunEnded), kPlayOutputError);
}

TEST_F(PlayEngineTest, WithoutLoopARangeEndsEvenWhenTheBoardDrainsFasterThanItIsFed) {
    // Past the prefill, on a board that sends each block as it arrives: the FIFO is never seen holding
    // anything at the end, yet everything has left.
    sim.Board().SetUnthrottled(true);
    constexpr int kPackets = 40'000;  // 7.5 MB
    std::vector<Bytes> packets;
    for (int i = 0; i < kPackets; ++i) packets.push_back(Packet(0x200, i, i));
    const Bytes file = Join(packets);
    ASSERT_EQ(engine->Start(Ts(file, kPackets)), 0);
    // No board time is advanced here: unthrottled, the board sends without it, and the wait just
    // watches for the end.
    EXPECT_TRUE(WaitUntil([&] { return !engine->Playing(); }, 10.0));
    EXPECT_EQ(engine->Stop(), 0);
    Bytes got = out->TakeAll();
    ASSERT_GE(got.size(), file.size());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), got.begin()));
    EXPECT_EQ(events.Last(EngineEvent::RunEnded), kPlayEnded);
}

TEST_F(PlayEngineTest, ANewStartDoesNotWaitForTheLastPlaybacksEndMessage) {
    // The end message is sent to the window's thread, which may itself be starting the next playback.
    struct Gate {
        std::mutex lock;
        std::condition_variable cv;
        bool open = false;
        std::atomic<int> held{0};
    };
    // The sink holds its own reference to the gate, which keeps the lock and the condition alive
    // as long as a message can be waiting on them.
    auto gate = std::make_shared<Gate>();
    PlayEngineSinks sinks;
    sinks.send = [gate](EngineEventMessage) {
        // Counted before the wait, so that the test can tell when the engine's thread is stuck
        // inside the end message.
        ++gate->held;
        std::unique_lock<std::mutex> g(gate->lock);
        gate->cv.wait(g, [&] { return gate->open; });
    };
    PlayEngineTimings t;
    t.pumpWaitMs = 10;
    engine = std::make_unique<CPlayEngine>(*sim.card, sinks, t);
    const PlaySettings s = Ts(Join({Packet(0x300, 0), Packet(0x300, 1)}), 2);
    ASSERT_EQ(engine->Start(s), 0);
    ASSERT_TRUE(WaitUntil([&] {
        sim.Board().Advance(1'000'000);
        return gate->held.load() == 1;
    }));
    // Start runs on a thread of its own, so a Start that blocked would show as a timeout after
    // five seconds and not hang the whole test.
    auto second = std::async(std::launch::async, [&] { return engine->Start(s); });
    const bool startReturned = second.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    {
        std::lock_guard<std::mutex> g(gate->lock);
        // The gate is opened before second.get() and before the result is checked. If Start did
        // wait for the message, get() would otherwise never return. It stays open, so messages of
        // the second playback pass straight through.
        gate->open = true;
    }
    gate->cv.notify_all();
    EXPECT_TRUE(startReturned);
    EXPECT_EQ(second.get(), 0);
    EXPECT_EQ(engine->Stop(), 0);
    engine.reset();  // joins the thread that was left in its message
}

TEST_F(PlayEngineTest, UpdateOnRestampsCountersPcrPtsAndTimeTables) {
    const uint64_t origPcr = 5'000'000;
    Bytes pcrOnly = PcrPacket(0x101, 7, origPcr + 10 * 188 * 8);
    // A packet without payload does not advance the continuity counter, so it has to carry the
    // same 7 as the PCR packet before it.
    pcrOnly[3] = 0x20 | 7;  // adaptation only: repeats the counter before it
    std::vector<Bytes> packets = {PcrPacket(0x101, 7, origPcr), PesPacket(0x102, 3, 900'000, 890'000),
                                  TdtPacket(0), Packet(0x102, 4), Packet(0x1FFF, 9), pcrOnly};
    PlaySettings s = Ts(Join(packets), 6);
    s.loop = true;
    s.update = true;
    s.tdtTotUpdate = true;
    s.pcrBase = 1000;
    s.pcrExt = 5;
    s.pcrPids = {PlayPcrPid{0, origPcr}};
    // Both PIDs point to entry 0, so the timestamps on PID 0x102 are moved by the clock of the
    // PCRs on PID 0x101.
    s.entryOfPid[0x101] = s.entryOfPid[0x102] = 0;
    s.stressOn = true;
    s.stress = PcrStressSettings{0x101, StressPattern::Offset, 2700, 100, 50};
    ASSERT_EQ(engine->Start(s), 0);
    const std::size_t passBytes = 6 * 188, passes = 3;
    Bytes got = Collect(passBytes * passes);
    engine->Stop();

    // A second generator with the same settings supplies the expected stress. It is asked once per
    // PCR, in stream order, as the engine does, which would matter as soon as the pattern were not
    // constant.
    CPcrStress stress(s.stress);
    for (std::size_t pass = 0; pass < passes; ++pass) {
        const uint8_t* p = &got[pass * passBytes];
        SCOPED_TRACE(pass);
        // Counters: as in the file first, then continuing by one per pass; the null PID untouched.
        EXPECT_EQ(p[3] & 15, (7 + pass) & 15);
        // PID 0x102 has two payload packets per pass: the first reads 3, 5, 7 and the second 4, 6,
        // 8. PID 0x101 has one, reads 7, 8, 9, and its payload-free packet repeats that number.
        EXPECT_EQ(p[188 + 3] & 15, (3 + 2 * pass) & 15);
        EXPECT_EQ(p[3 * 188 + 3] & 15, (4 + 2 * pass) & 15);
        EXPECT_EQ(p[4 * 188 + 3] & 15, 9);
        EXPECT_EQ(p[5 * 188 + 3] & 15, (7 + pass) & 15);
        // PCR: the initial value plus the stress, for every PCR of the stressed PID.
        EXPECT_EQ(ts::DecodePcr(p + 6), 1000 * 300 + 5 + static_cast<int64_t>(stress.StressValue()));
        // The file's second PCR lies ten packet times after the first, yet both leave as 300005 +
        // 2700 = 302705: the position in the stream does not enter the field.
        EXPECT_EQ(ts::DecodePcr(p + 5 * 188 + 6), 1000 * 300 + 5 + static_cast<int64_t>(stress.StressValue()));
        // PTS/DTS: old + base - floor(t/300), t the original clock at packet 1 (27 Mbit/s: 188*8 ticks/packet).
        const uint64_t t = origPcr + 188 * 8;
        // t is 5001504 and t / 300 is 16671, so the PTS becomes 900000 + 1000 - 16671 = 884329,
        // the same in all three passes. Offset 13 is the 4-byte TS header plus 9 bytes of PES
        // header.
        EXPECT_EQ(ts::DecodeTimestamp(p + 188 + 13), 900'000 + 1000 - t / 300);
        EXPECT_EQ(ts::DecodeTimestamp(p + 188 + 18), 890'000 + 1000 - t / 300);
        EXPECT_EQ(p[188 + 13] >> 4, 3);  // prefix kept
        // TDT: rewritten to the stream's own time continued (valid section, time from the first TDT).
        CivilTime tdt;
        EXPECT_TRUE(ReadTdtTime(std::span<const uint8_t>(p + 2 * 188, 188), tdt));
        // The stream starts at 12:00:00 and three passes last about a millisecond, so the hour
        // cannot have moved on.
        EXPECT_EQ(tdt.hour, 12);
    }
}

TEST_F(PlayEngineTest, SttCarriesTheAdvancingTimeWithAValidCrc) {
    Bytes stt = Packet(0x1FFB, 0, 0xFF);
    // Marks the start of a section in this packet, which is why the payload below begins with a
    // pointer byte of 0.
    stt[1] |= 0x40;
    const uint8_t section[] = {0, 0xCD, 0xF0, 17, 0, 0, 0xC1, 0, 0, 0, 0x40, 0, 0, 0, 18, 0, 0};
    std::copy(std::begin(section), std::end(section), stt.begin() + 4);
    // The length of 17 makes a section of 20 bytes from offset 5. The CRC covers the first 16 of
    // them and is stored, high byte first, at offsets 21 to 24.
    const uint32_t crc = ts::Crc32Mpeg(std::span<const uint8_t>(&stt[5], 16));
    for (int i = 0; i < 4; ++i) stt[21 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    PlaySettings s = Ts(stt, 1);
    s.loop = true;
    s.update = true;
    s.sttUpdate = true;
    s.timePacketMode = TimePacketMode::User;
    s.userStartSeconds = int64_t{60000} * 86400;  // MJD 60000; GPS time starts at MJD 44244
    ASSERT_EQ(engine->Start(s), 0);
    Bytes got = Collect(3 * 188);
    engine->Stop();
    for (int i = 1; i < 3; ++i) {  // the first STT only sets the time base
        const uint8_t* t = &got[i * 188];
        uint32_t time = 0;
        ASSERT_TRUE(ReadSttTime(std::span<const uint8_t>(t, 188), time)) << i;
        // 15756 days after the GPS epoch, or 1361318400 seconds. The tolerance of 60 leaves room
        // for the leap seconds, 18 in this section, between GPS time and UTC.
        const int64_t gps = int64_t{60000 - 44244} * 86400;
        EXPECT_NEAR(static_cast<double>(time), static_cast<double>(gps), 60.0) << "the user's time, not the file's";
        // Running the CRC over a section together with its stored CRC gives 0 when the two agree.
        EXPECT_EQ(ts::Crc32Mpeg(std::span<const uint8_t>(t + 5, 20)), 0u) << i;
    }
}

TEST_F(PlayEngineTest, TotCrcIsValidAfterRewrite) {
    Bytes tot = Packet(0x14, 0, 0xFF);
    tot[1] |= 0x40;
    const uint8_t section[] = {0, 0x73, 0x70, 0x0C, 0xE3, 0x5A, 0x12, 0x00, 0x00, 0xF0, 0x00};
    std::copy(std::begin(section), std::end(section), tot.begin() + 4);
    const uint32_t crc = ts::Crc32Mpeg(std::span<const uint8_t>(&tot[5], 12 - 4 + 3));
    for (int i = 0; i < 4; ++i) tot[15 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    PlaySettings s = Ts(Join({TdtPacket(0), tot}), 2);
    s.loop = true;
    s.update = true;
    s.tdtTotUpdate = true;
    s.timePacketMode = TimePacketMode::User;
    s.userStartSeconds = int64_t{60000} * 86400 + 3600;
    ASSERT_EQ(engine->Start(s), 0);
    Bytes got = Collect(4 * 188);
    engine->Stop();
    const uint8_t* t = &got[188];
    EXPECT_EQ(ts::Crc32Mpeg(std::span<const uint8_t>(t + 5, 15)), 0u) << "CRC over section incl. CRC must be 0";
    // Offset 8 follows the TS header, the pointer byte and three bytes of section header. The
    // file's own date was MJD 58202, so 60000 can come from the user's start alone.
    EXPECT_EQ((t[8] << 8) | t[9], 60000);  // MJD of the user's start
}

TEST_F(PlayEngineTest, LongerOutputPacketsEndInFF) {
    std::vector<Bytes> packets;
    for (int i = 0; i < 8; ++i) packets.push_back(Packet(0x300, i, 0x11));
    PlaySettings s = Ts(Join(packets), 8);
    s.outputPacketSize = 204;
    s.loop = true;
    ASSERT_EQ(engine->Start(s), 0);
    Bytes got = Collect(16 * 204);
    engine->Stop();
    // Packets have to be found at multiples of 204, not 188. Sixteen of them make two passes, so
    // the padding is checked across the seam too.
    for (int i = 0; i < 16; ++i) {
        const uint8_t* p = &got[i * 204];
        EXPECT_TRUE(std::equal(p, p + 188, packets[i % 8].begin())) << i;
        EXPECT_TRUE(std::all_of(p + 188, p + 204, [](uint8_t b) { return b == 0xFF; })) << i;
    }
}

TEST_F(PlayEngineTest, NullPacketsFollowTheInsertionPattern) {
    std::vector<Bytes> packets;
    for (int i = 0; i < 10; ++i) packets.push_back(Packet(0x400, i, 0x22));
    PlaySettings s = Ts(Join(packets), 10);
    s.loop = true;
    s.insertion = true;
    s.pattern = InsertionPattern(RateRatio{3, 2}, RateRatio{1, 1}, 188, 188);  // half as many more
    ASSERT_EQ(engine->Start(s), 0);
    Bytes got = Collect(200 * 188);
    engine->Stop();
    // An inserter built from the same pattern predicts the nulls. It has to be asked exactly once
    // after each packet of the file, since its answer depends on how many went before.
    CNullInserter expect(s.pattern);
    auto pidAt = [&](std::size_t at) { return ts::PacketView(std::span<const uint8_t>(&got[at], 188)).Pid(); };
    std::size_t at = 0;
    // With one null for two packets on average, 100 packets take about 150 places, which fits into
    // the 200 collected. The length checks cover a tail that ends inside a packet.
    for (int i = 0; i < 100 && at + 188 <= got.size(); ++i) {
        ASSERT_EQ(pidAt(at), 0x400) << "packet " << i;
        at += 188;
        for (uint32_t k = expect.NullsAfterPacket(); k > 0 && at + 188 <= got.size(); --k, at += 188)
            ASSERT_EQ(pidAt(at), ts::kNullPid) << "null after " << i;
    }
}

TEST_F(PlayEngineTest, MissingSyncByteFailsOnlyWithUpdate) {
    std::vector<Bytes> packets = {Packet(0x100, 0), Packet(0x100, 1)};
    // One wrong first byte, 0x46 for 0x47. Without update the bytes go out as they are; with
    // update the headers have to be read, and the playback ends on the second packet.
    packets[1][0] = 0x46;
    for (bool update : {false, true}) {
        SCOPED_TRACE(update);
        events.Clear();
        PlaySettings s = Ts(Join(packets), 2);
        s.update = update;
        ASSERT_EQ(engine->Start(s), 0);
        ASSERT_TRUE(WaitUntil([&] {
            sim.Board().Advance(1'000'000);
            return !engine->Playing();
        }));
        EXPECT_EQ(events.Last(EngineEvent::RunEnded), update ? kPlaySyncByteError : kPlayEnded);
        out->TakeAll();
    }
}

TEST_F(PlayEngineTest, StartFailuresAreReportedAsCodes) {
    PlaySettings s = Ts(Bytes(188 * 4, 0x47), 4);
    s.path = "/nonexistent/file.ts";
    // Start returns 0 because the file is opened later, on the engine's thread, and the failure
    // arrives as an event. The RAM buffer and the settings are checked before that, and their
    // codes are returned directly.
    ASSERT_EQ(engine->Start(s), 0);
    ASSERT_TRUE(WaitUntil([&] { return !engine->Playing(); }));
    EXPECT_EQ(events.Last(EngineEvent::RunEnded), kPlayFileNotOpen);

    PlaySettings ram = Ts(Bytes(188 * 4, 0x47), 4);
    ram.ramMode = true;
    EXPECT_EQ(engine->Start(ram), kPlayNoRamBuffer);
    std::vector<uint8_t> buffer(188 * 3);
    ram.ram.buffer = buffer.data();
    ram.ram.size = buffer.size();
    // Four packets need 752 bytes and the buffer has 564. With the count lowered to three the
    // range fits exactly and is accepted.
    EXPECT_EQ(engine->Start(ram), kPlayRangeTooLarge);
    ram.count = 3;  // the start/stop range fits
    EXPECT_EQ(engine->Start(ram), 0);
    engine->Stop();

    // An STT cannot carry a user time before the GPS epoch.
    PlaySettings stt = Ts(Bytes(188 * 4, 0x47), 4);
    stt.update = stt.sttUpdate = true;
    stt.timePacketMode = TimePacketMode::User;
    stt.userStartSeconds = SecondsFromCivil({1979, 12, 31, 0, 0, 0});
    EXPECT_EQ(engine->Start(stt), kPlayUpdateError);
    stt.userStartSeconds = SecondsFromCivil({1980, 1, 6, 0, 0, 0});
    // The epoch itself is accepted: its GPS time is 0, the smallest value the table can hold.
    EXPECT_EQ(engine->Start(stt), 0);
    engine->Stop();

    // Packet sizes no TS has (a damaged setting) are refused, not allocated.
    for (uint32_t bad : {0u, 187u, 209u, 0xFFFFFFFFu}) {
        PlaySettings odd = Ts(Bytes(188 * 4, 0x47), 4);
        odd.outputPacketSize = bad;
        EXPECT_EQ(engine->Start(odd), kPlayCannotStart) << bad;
        // Back to a valid size, so that the second refusal can come from the file's packet size
        // alone.
        odd.outputPacketSize = 188;
        odd.filePacketSize = bad;
        EXPECT_EQ(engine->Start(odd), kPlayCannotStart) << bad;
    }
    EXPECT_FALSE(engine->Playing());
}

TEST_F(PlayEngineTest, NonTsLoopsWithoutAGap) {
    Bytes file(1000);
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7 + 3);
    for (bool ram : {true, false}) {
        SCOPED_TRACE(ram);
        events.Clear();
        PlaySettings s = Ts(file, 0);
        s.nonTs = true;
        s.startOffset = 100;
        // Bytes are counted here, not packets. At a seam byte 876 is followed directly by byte
        // 100, in the middle of a block, with no padding between them.
        s.count = 777;  // bytes; neither 188 nor 4096 divides it
        s.loop = true;
        std::vector<uint8_t> buffer(4096);
        if (ram) {
            s.ramMode = true;
            s.ram = PlayRam{buffer.data(), buffer.size(), true};
        }
        ASSERT_EQ(engine->Start(s), 0);
        const std::size_t want = 9u << 20;
        Bytes got = Collect(want);
        engine->Stop();
        got.resize(want);
        EXPECT_EQ(got, Repeat(Bytes(file.begin() + 100, file.begin() + 877), want));
        const std::vector<intptr_t> phases =
            ram ? std::vector<intptr_t>{kPhaseRamCopyWhilePlaying, kPhaseRam} : std::vector<intptr_t>{kPhaseDisk};
        EXPECT_EQ(events.All(EngineEvent::Phase), phases);
        // A disk playback leaves the RAM copy to be made, while the RAM run has filled it during
        // its first pass.
        EXPECT_EQ(engine->RamReload(), !ram);
        out->TakeAll();
    }
}

TEST_F(PlayEngineTest, RamCopyBeforePlayingHoldsWhilePausedAndPlaysFromRam) {
    // Large enough (19 MB) that the copy is still running when the pause comes right after the start.
    constexpr int kPackets = 100'000;
    Bytes file;
    file.reserve(kPackets * 188);
    for (int i = 0; i < kPackets; ++i) {
        const Bytes p = Packet(0x500, i, i);
        file.insert(file.end(), p.begin(), p.end());
    }
    PlaySettings s = Ts(file, kPackets);
    s.loop = true;
    s.playRate = RateRatio{6, 1};  // 162 Mbit/s: copied before playing
    std::vector<uint8_t> buffer(file.size());
    s.ramMode = true;
    s.ram = PlayRam{buffer.data(), buffer.size(), true};
    ASSERT_EQ(engine->Pause(), kPlayStopped);  // nothing to pause
    ASSERT_EQ(engine->Start(s), 0);
    // Pause works as a switch: this call holds the copy, and the next one, further down, lets it
    // run on.
    EXPECT_EQ(engine->Pause(), kPlayPaused);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const uint64_t heldAt = engine->PacketsInPass();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // An unchanged count over 100 ms shows that the copy really stands still, and a count below
    // the total shows that the pause came before it was complete.
    EXPECT_EQ(engine->PacketsInPass(), heldAt);
    EXPECT_LT(heldAt, static_cast<uint64_t>(kPackets));
    EXPECT_TRUE(out->TakeAll().empty());  // nothing plays before the copy is complete
    EXPECT_EQ(engine->Pause(), kPlayRunning);
    Bytes got = Collect(9u << 20);
    engine->Stop();
    got.resize(9u << 20);
    // 9 MB is less than half of the file, so the output can be compared with its beginning without
    // any wrap.
    EXPECT_TRUE(std::equal(got.begin(), got.end(), file.begin()));
    EXPECT_EQ(events.All(EngineEvent::Phase), (std::vector<intptr_t>{kPhaseRamCopyFirst, kPhaseRam}));
    EXPECT_EQ(buffer, file);
}

// ---- File-list play ----

TEST_F(PlayEngineTest, AFileListPlaysAsOneStreamWithoutAGapBetweenFilesAndWrapsToTheFirst) {
    // The files end inside 4096-byte blocks; the second is used only up to its listed size. The start,
    // 1000 bytes into a TS file, is rounded down to its fifth packet.
    test::TempDir dir;
    std::vector<Bytes> packets;
    for (int i = 0; i < 20; ++i) packets.push_back(Packet(0x300, i % 16, i));
    const Bytes first = Join(packets);
    // The second file is listed with 5000 of its 7000 bytes and the third with far more than its
    // 3333, so one ends at its listed size and the other at its real end.
    Bytes second(7000), third(3333);
    for (std::size_t i = 0; i < second.size(); ++i) second[i] = uint8_t(i * 13);
    for (std::size_t i = 0; i < third.size(); ++i) third[i] = uint8_t(i * 7 + 1);
    PlaySettings s;
    s.fileList = {{dir.Write("a.ts", first), first.size()},
                  {dir.Write("b.ts", second), 5000},
                  {dir.Write("c.ts", third), 1 << 20}};
    // Entry 0, byte 1000. 1000 / 188 is 5 and a rest, so play begins at byte 940.
    s.fileListStart = {0, 1000};
    s.playRate = s.timeBase = RateRatio{1, 1};
    const Bytes turn = Join({first, Bytes(second.begin(), second.begin() + 5000), third});
    ASSERT_EQ(engine->Start(s), 0);
    EXPECT_TRUE(engine->PlayingFileList());
    const std::size_t want = 9u << 20;
    Bytes got = Collect(want);
    got.resize(want);
    Bytes expect(first.begin() + 5 * 188, first.end());
    // The first turn lacks the five packets skipped at the start; the turns after it are complete,
    // 3760 + 5000 + 3333 = 12093 bytes each.
    expect.insert(expect.end(), turn.begin() + first.size(), turn.end());
    while (expect.size() < want) expect.insert(expect.end(), turn.begin(), turn.end());
    expect.resize(want);
    EXPECT_EQ(got, expect);
    // 9 MB hold about 780 turns of the list, well above the bound.
    EXPECT_GT(events.Count(EngineEvent::NewPass), 500);  // one each time the list starts again
    EXPECT_LT(engine->FileListPlayPosition().entry, 3u);
    EXPECT_EQ(engine->Stop(), 0);
    EXPECT_FALSE(engine->PlayingFileList());
    EXPECT_EQ(events.Count(EngineEvent::RunEnded), 0);  // a stop is not a result
}

TEST_F(PlayEngineTest, AFileListFileThatCannotBeReadEndsThePlayWithItsCode) {
    test::TempDir dir;
    const Bytes data(5000, 0x47);
    const std::string folder = dir.Path() + "/folder";
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        std::string second;
        int code;
    };
    for (const Case& c : {Case{"missing", dir.File("missing.ts"), kPlayFileNotOpen},
                          Case{"not a file", folder, kPlayReadError}}) {
        SCOPED_TRACE(c.name);
        events.Clear();
        PlaySettings s;
        // The first file can be played in full, so the failure comes up in the middle of the
        // stream, at the change to the second entry, and not in Start.
        s.fileList = {{dir.Write("a.ts", data), data.size()}, {c.second, 1 << 20}};
        s.playRate = s.timeBase = RateRatio{1, 1};
        ASSERT_EQ(engine->Start(s), 0);
        // Called for its wait; the bytes do not matter here. A folder can be opened for reading on
        // Linux but not read, hence a read error and not the code for a file that did not open.
        Drain();
        EXPECT_EQ(events.Last(EngineEvent::RunEnded), c.code);
    }
}

}  // namespace
