// A triggered capture above 2 GiB: the pre-trigger part wraps past the end of a ring file of 2.25 GiB,
// so the final copy seeks beyond 2 GiB. The ring gives its room back as it is copied, so ring and target
// together stay near the target's size on the disk.

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "RecordStreamFixture.h"
#include "orbitrax/engine/RecordCapture.h"
#include "tests/support/TempFiles.h"

using namespace orbitrax;

TEST(LargeCapture, TriggeredCaptureAbove2GiBIsCopiedInStreamOrder) {
    constexpr uint64_t MiB = 1u << 20;
    constexpr uint64_t T = 2304 * MiB;  // 2.25 GiB
    constexpr uint64_t P = 576 * MiB;   // 25 %
    // After one wrap, a trigger 440 MiB into the ring (at a half-write's end, so it takes effect there):
    // the pre-trigger part starts at T - P + 440 MiB, 2168 MiB into the ring file.
    constexpr uint64_t kTriggerBlock = (T + 440 * MiB) / 4096;
    test::TempDir dir;
    struct statvfs before {};
    ASSERT_EQ(statvfs(dir.Path().c_str(), &before), 0);
    const uint64_t freeBefore = uint64_t(before.f_bavail) * before.f_frsize;
    if (freeBefore < 4 * 1024 * MiB) GTEST_SKIP() << "needs 4 GiB free beside " << dir.Path();

    recordtest::ScriptedSource source;
    CaptureControl control;
    control.runState = 1;
    source.onBlock = [&](uint64_t blocks) {
        if (blocks >= kTriggerBlock && !control.trigger) control.Trigger();
    };
    CaptureSettings s;
    s.targetBytes = T;
    s.preTriggerBytes = P;
    s.path = dir.File("large.trp");
    s.ringPath = dir.File("tmp$$$.trp");

    std::atomic<bool> done{false};
    uint64_t leastFree = freeBefore;
    std::thread watch([&] {
        while (!done) {
            struct statvfs v {};
            if (statvfs(dir.Path().c_str(), &v) == 0) leastFree = std::min<uint64_t>(leastFree, uint64_t(v.f_bavail) * v.f_frsize);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = RunDiskCapture(source, s, control, {});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    done = true;
    watch.join();
    ASSERT_EQ(rc, kCaptureOk);
    std::printf("capture of %.2f GiB (ring wrapped, copy from 2168 MiB): %.1f s, most disk in use %.2f GiB\n",
                double(T) / (1024 * MiB), seconds, double(freeBefore - leastFree) / (1024 * MiB));

    const uint64_t X = control.triggerPosition.load();
    EXPECT_EQ(X, T + 440 * MiB);
    // The target: the stream from X - P (at its first packet) to X - P + T, compared piece by piece.
    const uint64_t sliceStart = source.base + X - P;
    const uint64_t start = recordtest::NextPacketStart(sliceStart);
    std::ifstream in(s.path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const uint64_t size = static_cast<uint64_t>(in.tellg());
    EXPECT_EQ(size, T - (start - sliceStart));
    in.seekg(0);
    std::vector<char> piece(8 * MiB);
    uint64_t at = 0;
    while (at < size) {
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(piece.size(), size - at));
        in.read(piece.data(), static_cast<std::streamsize>(n));
        ASSERT_TRUE(in) << "short read at " << at;
        const auto expect = recordtest::StreamBytes(start + at, n);
        ASSERT_TRUE(std::equal(expect.begin(), expect.end(), reinterpret_cast<const uint8_t*>(piece.data())))
            << "differs in the piece at " << at;
        at += n;
    }
    EXPECT_FALSE(std::ifstream(s.ringPath).good()) << "the ring file stays behind";
}
