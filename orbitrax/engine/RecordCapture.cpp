/*
 * Records a stream from a CRecordSource into a file, either by way of the disk or by way of RAM.
 * Without a pre-trigger part the disk path writes straight into the target; with one it circles in
 * a ring file and copies the wanted stretch out afterwards. The RAM path circles in the caller's
 * buffer and writes the file once the source has stopped. The caller steers both through
 * CaptureControl, whose run state and trigger are polled between reads, and follows them through
 * the events in CaptureSinks.
 */
#include "orbitrax/engine/RecordCapture.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "orbitrax/engine/CRecordSource.h"
#include "orbitrax/engine/HalfWriter.h"
#include "orbitrax/engine/UniqueFd.h"
#include "platform/DriveMap.h"

namespace orbitrax {

namespace {

// The name is fixed, so a new ring file truncates one left behind in the same folder.
constexpr char kRingName[] = "tmp$$$.trp";

// An unset sink drops the event, so a capture can run without a listener.
void Post(const CaptureSinks& sinks, EngineEvent event, intptr_t value = 0) {
    if (sinks.post) sinks.post({event, value});
}

void Send(const CaptureSinks& sinks, EngineEvent event, intptr_t value = 0) {
    if (sinks.send) sinks.send({event, value});
}

int CreateForWriting(const std::string& path) {
    if (path.empty()) return -1;
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// Copies `count` bytes from the ring's current position into the target, the target's first byte where
// `start` finds it. What has been copied is given back to the file system as the copy goes on, so that
// ring and target together need little more room than the target alone.
int CopyRun(int from, int to, uint64_t count, CCaptureStart& start, std::vector<uint8_t>& buffer,
            uint64_t& written) {
    // `count` runs over ring bytes and `written` over kept bytes, so the target ends up shorter
    // than the stretch by whatever `start` cuts off.
    while (count > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(count, buffer.size()));
        const off_t at = ::lseek(from, 0, SEEK_CUR);
        ssize_t n = ::read(from, buffer.data(), want);
        while (n < 0 && errno == EINTR) n = ::read(from, buffer.data(), want);
        if (n <= 0) return kCaptureWriteError;  // the ring holds less than it should
        const auto got = static_cast<std::size_t>(n);
        // The bytes are already in the buffer, so their disk blocks can go. KEEP_SIZE leaves the
        // file length and the offsets behind the hole unchanged, which the later reads and seeks
        // rely on.
        if (at >= 0) ::fallocate(from, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, n);  // best effort
        const std::size_t cut = start.Cut(buffer.data(), got);
        if (!WriteAll(to, buffer.data() + cut, got - cut)) return kCaptureWriteError;
        written += got - cut;
        count -= got;
    }
    return kCaptureOk;
}

int Seek(int fd, uint64_t at) {
    return ::lseek(fd, static_cast<off_t>(at), SEEK_SET) == static_cast<off_t>(at) ? kCaptureOk : kCaptureSeekError;
}

}  // namespace

// The ring goes to the root of the target's drive, or beside a target given with slashes:
// "/data/a.trp" gives "/data/tmp$$$.trp". A bare file name has no folder to follow and falls back
// to drive e.
std::string RingFilePath(const std::string& target) {
    if (platform::DriveMap::IsDrivePath(target)) {
        const std::string root = platform::Drives().DriveFolder(target[0]);
        return root + "/" + kRingName;
    }
    if (target.size() < 2 || target[1] != ':') {
        const auto slash = target.find_last_of('/');
        if (slash != std::string::npos) return target.substr(0, slash + 1) + kRingName;
    }
    return platform::Drives().DriveFolder('e') + "/" + kRingName;
}

int RunDiskCapture(CRecordSource& source, const CaptureSettings& s, CaptureControl& c, const CaptureSinks& sinks) {
    Post(sinks, EngineEvent::Phase, kPhaseRecordDisk);
    const bool ring = s.preTriggerBytes > 0;
    const uint64_t T = s.targetBytes;
    uint64_t P = std::min(s.preTriggerBytes, T);
    // With a ring, this first opening only proves that the target can be created before the source
    // runs; the data goes in after it is opened again for the copy.
    UniqueFd target(CreateForWriting(s.path));
    if (!target.Ok()) return kCaptureCannotOpen;
    UniqueFd ringFd;
    if (ring) {
        ringFd.Reset(CreateForWriting(s.ringPath));
        if (!ringFd.Ok()) return kCaptureCannotOpen;
    }
    auto dropRing = [&] {
        if (!ring) return;
        ringFd.Close();
        ::unlink(s.ringPath.c_str());
    };
    if (source.Start() < 0) {
        dropRing();
        return kCaptureCannotStart;
    }

    const int out = ring ? ringFd.Get() : target.Get();
    // Two halves take turns: one fills from the source while the writer has the other. The vector
    // is declared outside the writer's scope and so outlives it.
    std::vector<uint8_t> halves(2 * kCaptureHalf);
    uint8_t* half = halves.data();
    std::size_t fill = 0;
    // `pos` is the offset in the output file and returns to 0 when the ring wraps; `streamPos`
    // keeps counting, so the trigger position is one in the stream. X is the ring offset of the
    // trigger.
    uint64_t pos = 0, end = T, counter = 0, X = 0, streamPos = 0;
    bool phase9 = false, triggered = false, wrapped = false, normalEnd = false, writing = false;
    // Straight into the target, the stream is taken up at its first packet (or super-frame) start; the
    // ring's copy finds the target's first byte itself.
    CCaptureStart start(s.packetSize, s.superFrameUnits, CCaptureStart::SuperFrame::AfterTheFirstMark);
    int result = kCaptureOk;
    uint8_t block[kCaptureBlock];
    {
        HalfWriter writer;
        while (c.runState.load() != 0 && !normalEnd && result == kCaptureOk) {
            if (source.ReadBlock(block) < static_cast<int>(kCaptureBlock)) {
                // A short read after the run state went to 0 is a normal stop, and what was taken
                // is still saved; during a run it means that the source dried up.
                if (c.runState.load() != 0) result = kCaptureNoData;
                break;
            }
            c.taken += kCaptureBlock;
            std::size_t from = ring ? 0 : start.Cut(block, kCaptureBlock);
            while (from < kCaptureBlock && !normalEnd) {
                // After a cut first block, the blocks no longer line up with the halves, so one
                // block may fill the end of one half and start the next.
                const std::size_t take = std::min(kCaptureBlock - from, kCaptureHalf - fill);
                std::memcpy(half + fill, block + from, take);
                fill += take;
                from += take;
                if (fill < kCaptureHalf) continue;
                // The earlier write must be over before the next one is submitted, as its half is
                // the one to be filled after the swap.
                if (writing && !writer.Wait()) {
                    result = kCaptureWriteError;
                    break;
                }
                writer.Submit(out, half, kCaptureHalf, pos);
                writing = true;
                pos += kCaptureHalf;
                streamPos += kCaptureHalf;
                half = half == halves.data() ? halves.data() + kCaptureHalf : halves.data();
                fill = 0;
                if (ring && !triggered) {
                    // Counts blocks until the pre-trigger part is covered, then announces once
                    // that the capture waits for its trigger.
                    if (counter <= P / kCaptureBlock) {
                        counter += kCaptureHalf / kCaptureBlock;
                    } else if (!phase9) {
                        phase9 = true;
                        c.waitingForTrigger = true;
                        Post(sinks, EngineEvent::Phase, kPhaseWaitTrigger);
                    }
                    // The trigger is looked at only when a half is complete, so X is a multiple of
                    // kCaptureHalf.
                    if (c.trigger.load()) {
                        triggered = true;
                        c.waitingForTrigger = false;
                        X = pos;
                        c.triggerPosition = streamPos;
                        // Leaves room for T - P bytes after the trigger. With T = 100, P = 30 and
                        // X = 10 the end is 80, just short of the pre-trigger bytes at 80 to 99;
                        // with X = 50 it is 120, and the file grows past T instead of wrapping.
                        end = T + X - P;
                        Post(sinks, EngineEvent::Phase, kPhaseTriggered);
                    }
                }
                // Comes after the trigger check because a trigger moves `end`: one seen at pos = T
                // must let the file grow, not send it back to 0.
                if (pos >= end) {
                    if (!ring || triggered) {
                        normalEnd = true;
                    } else {
                        pos = 0;  // before the trigger the ring is a circle of T bytes
                        wrapped = true;
                    }
                }
            }
        }
        // The last half may still be on its way, and the ring must be complete before it is read
        // back.
        if (writing && !writer.Wait() && result == kCaptureOk) result = kCaptureWriteError;
    }
    c.waitingForTrigger = false;
    source.Stop();
    if (result != kCaptureOk) {
        dropRing();
        return result;
    }
    if (!ring) {
        c.targetBytes = pos;
        target.Close();
        Send(sinks, EngineEvent::CaptureEnded);
        return kCaptureOk;
    }

    // The lengths to copy: P before the trigger and what followed it; a stop before the trigger takes the
    // P bytes before the stop (all there is when the ring never filled).
    uint64_t after = 0;
    if (triggered) {
        // A stop after the trigger but before the end keeps the shorter tail that was written.
        after = normalEnd ? T - P : pos - X;
    } else {
        X = pos;
        c.triggerPosition = streamPos;
        if (!wrapped && pos < P) P = pos;
    }
    Post(sinks, EngineEvent::Phase, kPhaseRingCopy);
    target.Reset(CreateForWriting(s.path));
    // Opened anew for reading and writing: the first descriptor was write-only, and punching holes
    // needs write access.
    ringFd.Reset(::open(s.ringPath.c_str(), O_RDWR | O_CLOEXEC));
    ::unlink(s.ringPath.c_str());  // gone once closed, whatever happens now
    if (!target.Ok() || !ringFd.Ok()) return kCaptureCannotOpen;

    std::vector<uint8_t> buffer(kCaptureHalf);
    // One object serves both CopyRun calls, so a search for the first byte carries on across the
    // wrap.
    CCaptureStart targetStart(s.packetSize, s.superFrameUnits, CCaptureStart::SuperFrame::FirstMark);
    uint64_t written = 0;
    // With T = 100, P = 30 and X = 10, the copy takes 20 bytes from offset 80, then 10 + 70 bytes
    // from offset 0.
    if (X < P) {
        // The pre-trigger part wraps past the end of the circle.
        result = Seek(ringFd.Get(), T - P + X);
        if (result == kCaptureOk)
            result = CopyRun(ringFd.Get(), target.Get(), P - X, targetStart, buffer, written);
        if (result == kCaptureOk) result = Seek(ringFd.Get(), 0);
        if (result == kCaptureOk)
            result = CopyRun(ringFd.Get(), target.Get(), X + after, targetStart, buffer, written);
    } else {
        result = Seek(ringFd.Get(), X - P);
        if (result == kCaptureOk)
            result = CopyRun(ringFd.Get(), target.Get(), P + after, targetStart, buffer, written);
    }
    c.targetBytes = written;
    ringFd.Close();
    if (result != kCaptureOk) return result;
    Post(sinks, EngineEvent::CaptureWritten);
    target.Close();
    Send(sinks, EngineEvent::CaptureEnded);
    return kCaptureOk;
}

int RunRamCapture(CRecordSource& source, const CaptureSettings& s, CaptureControl& c, const CaptureSinks& sinks) {
    const uint64_t blocks = s.targetBytes / kCaptureBlock;
    // Ruling out 0 blocks also protects the modulo operations below. The buffer need only hold the
    // whole blocks of the target size.
    if (!s.ramBuffer || s.ramSize < blocks * kCaptureBlock || blocks == 0) return kCaptureNoRamBuffer;
    Post(sinks, EngineEvent::Phase, kPhaseRecordRam);
    if (source.Start() < 0) return kCaptureCannotStart;

    uint8_t* ring = s.ramBuffer;
    const uint64_t preBlocks = std::min(s.preTriggerBytes, s.targetBytes) / kCaptureBlock;
    uint64_t index = 0, filled = 0, startBlock = 0, lengthBlocks = 0;
    std::size_t firstCut = 0;  // without a trigger: the first block's bytes before the capture's first
    int result = kCaptureOk;
    // Reads straight into the ring and moves on only after a full block, so a failed read leaves
    // `index` and `filled` as they were. `filled` counts on past the ring's size.
    auto read = [&]() -> bool {
        if (source.ReadBlock(ring + index * kCaptureBlock) < static_cast<int>(kCaptureBlock)) {
            if (c.runState.load() != 0) result = kCaptureNoData;
            return false;
        }
        index = (index + 1) % blocks;
        ++filled;
        c.taken += kCaptureBlock;
        return true;
    };

    if (preBlocks > 0) {
        uint64_t counter = 0;
        bool phase9 = false, triggered = false;
        while (c.runState.load() != 0) {
            const bool trigger = c.trigger.load();  // the block after the trigger ends the pre-trigger part
            if (!read()) break;
            if (trigger) {
                triggered = true;
                break;
            }
            if (counter <= preBlocks) {
                ++counter;
            } else if (!phase9) {
                phase9 = true;
                c.waitingForTrigger = true;
                Post(sinks, EngineEvent::Phase, kPhaseWaitTrigger);
            }
        }
        c.waitingForTrigger = false;
        if (triggered) {
            c.triggerPosition = c.taken.load();
            Post(sinks, EngineEvent::Phase, kPhaseTriggered);
            // Adding `blocks` first keeps the unsigned subtraction from going below zero: index
            // 10, 100 blocks and 30 before the trigger give block 80. The 70 blocks that may
            // follow end at 79, so none of the 30 is overwritten.
            startBlock = (index + blocks - preBlocks) % blocks;
            uint64_t more = 0;
            while (more < blocks - preBlocks && c.runState.load() != 0 && read()) ++more;
            lengthBlocks = preBlocks + more;
        } else {
            // A stop before the trigger keeps the last blocks: 12 filled of 30 wanted gives 12,
            // starting at block 0.
            lengthBlocks = std::min(preBlocks, std::min(filled, blocks));
            startBlock = (index + blocks - lengthBlocks) % blocks;
            c.triggerPosition = c.taken.load();
        }
    } else {
        // The ring is filled from the stream's first packet (or super-frame) start: blocks before it are
        // not kept, so that the target holds nearly T bytes however many of them there were.
        CCaptureStart start(s.packetSize, s.superFrameUnits, CCaptureStart::SuperFrame::AfterTheFirstMark);
        while (filled < blocks && c.runState.load() != 0 && read()) {
            if (start.Found()) continue;
            firstCut = start.Cut(ring + (index + blocks - 1) % blocks * kCaptureBlock, kCaptureBlock);
            if (firstCut < kCaptureBlock) continue;
            // Steps back so that the next read overwrites this block. If no start turns up before
            // a stop, no block is kept and the target stays empty.
            index = (index + blocks - 1) % blocks;
            --filled;
        }
        lengthBlocks = std::min(filled, blocks);
    }
    source.Stop();
    if (result != kCaptureOk) return result;

    Post(sinks, EngineEvent::Phase, kPhaseRamWrite);
    UniqueFd target(CreateForWriting(s.path));
    if (!target.Ok()) return kCaptureCannotOpen;
    uint64_t written = 0;
    CCaptureStart targetStart(s.packetSize, s.superFrameUnits, CCaptureStart::SuperFrame::FirstMark);
    for (uint64_t i = 0; i < lengthBlocks; ++i) {
        const uint8_t* piece = ring + ((startBlock + i) % blocks) * kCaptureBlock;
        // With a pre-trigger part the first byte is searched for across the blocks, and a block
        // cut whole adds nothing; otherwise the search was done while recording and only the first
        // block is cut.
        const std::size_t cut = preBlocks > 0 ? targetStart.Cut(piece, kCaptureBlock) : i == 0 ? firstCut : 0;
        if (!WriteAll(target.Get(), piece + cut, kCaptureBlock - cut)) return kCaptureWriteError;
        written += kCaptureBlock - cut;
    }
    c.targetBytes = written;
    Post(sinks, EngineEvent::CaptureWritten);
    // Closed before CaptureEnded goes out, so that its receiver finds a finished file.
    target.Close();
    Send(sinks, EngineEvent::CaptureEnded);
    return kCaptureOk;
}

}  // namespace orbitrax
