"""RTP and SRT play end to end, in a network namespace of the test's own: the real program plays an
ffmpeg-made TS (auto play) and an ffmpeg receiver reads it without a single warning; an SRT peer that goes
away mid-run is reported as the output failing, and the program keeps running."""

import shutil
import subprocess
import time

import pytest

from netns import netns  # noqa: F401
from orbitrax_process import Orbitrax

pytestmark = pytest.mark.skipif(not (shutil.which("ffmpeg") and shutil.which("ffprobe")),
                                reason="needs ffmpeg and ffprobe")


def auto_play_preset(sandbox, tmp_path):
    """A state with a 2-second TS (27 Mbit/s, the default play rate) as its data file and auto play on. Every
    picture is an intra picture with its sequence header: ffmpeg's RTP input finds the stream's parameters by
    decoding the first pictures it gets (it warns "Invalid frame dimensions 0x0" for pictures before a
    sequence header, whoever sent them, ffmpeg included)."""
    ts = tmp_path / "clip.ts"
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                    "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000", "-t", "2", "-c:v", "mpeg2video",
                    "-g", "1", "-b:v", "2M", "-c:a", "mp2", "-f", "mpegts", "-muxrate", "27000000", str(ts)], check=True)
    first = Orbitrax(sandbox, "--uptime-offset", "1000", "--open", str(ts), "--auto-play", "on")
    try:
        first.wait_for("orbitrax: started")
    finally:
        assert first.stop() == 0


def receive_with_ffmpeg(url, out, seconds):
    """ffmpeg reading `url` into `out` for `seconds` of stream, warnings and errors only."""
    return subprocess.Popen(["ffmpeg", "-nostdin", "-loglevel", "warning", "-y", "-i", url, "-map", "0", "-c", "copy",
                             "-t", str(seconds), "-f", "mpegts", str(out)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def assert_clean(ffmpeg, out):
    _, warnings = ffmpeg.communicate(timeout=60)
    assert ffmpeg.returncode == 0, warnings
    assert warnings.strip() == "", warnings
    probe = subprocess.run(["ffprobe", "-v", "warning", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
                            str(out)], capture_output=True, text=True)
    assert probe.stderr.strip() == "", probe.stderr
    assert sorted({line.split(",")[0] for line in probe.stdout.split()}) == ["mp2", "mpeg2video"]


def test_ffmpeg_reads_our_rtp_output_without_a_warning(netns, sandbox, tmp_path):
    auto_play_preset(sandbox, tmp_path)
    out = tmp_path / "from_rtp.ts"
    ffmpeg = receive_with_ffmpeg("rtp://127.0.0.1:5004", out, 5)  # more than two passes of the clip
    time.sleep(0.5)
    run = Orbitrax(sandbox, "--uptime-offset", "1000", "--play-port", "rtp://127.0.0.1:5004")
    try:
        assert_clean(ffmpeg, out)
    finally:
        assert run.stop() == 0


def test_ffmpeg_reads_our_srt_output_and_a_peer_that_goes_away_is_the_output_failing(netns, sandbox, tmp_path):
    auto_play_preset(sandbox, tmp_path)
    out = tmp_path / "from_srt.ts"
    ffmpeg = receive_with_ffmpeg("srt://127.0.0.1:9000?mode=listener&latency=200000", out, 5)
    time.sleep(0.5)
    run = Orbitrax(sandbox, "--uptime-offset", "1000", "--play-port", "srt://127.0.0.1:9000?latency=200")
    try:
        assert_clean(ffmpeg, out)
        # ffmpeg has hung up: the play port fails, reported as the output failing, and play goes on.
        run.wait_for("Error: Output Buffer Empty.", timeout=20)
        time.sleep(1)
        assert run.proc.poll() is None
    finally:
        assert run.stop() == 0


def test_a_refused_srt_connection_is_said_clearly_and_the_program_does_not_start(netns, sandbox):
    run = Orbitrax(sandbox, "--play-port", "srt://127.0.0.1:9001")
    assert run.finish() == 2
    assert 'cannot open stream port "srt://127.0.0.1:9001": no SRT listener answered at 127.0.0.1:9001' \
        in "\n".join(run.lines)
