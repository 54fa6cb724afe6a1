"""Playback end to end: a preset with auto play on and an ffmpeg-made TS as its data file; the real program
plays it out of the simulated board to UDP on 127.0.0.1, and ffprobe reads what arrived."""

import shutil
import socket
import subprocess
import time

import pytest

from orbitrax_process import WM_PANEL_LED, Orbitrax

pytestmark = pytest.mark.skipif(not (shutil.which("ffmpeg") and shutil.which("ffprobe")),
                                reason="needs ffmpeg and ffprobe")


def make_ts(path):
    # Muxed at 27 Mbit/s, the instrument's default play rate, so the stream's own clock and the board's agree.
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y",
                    "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                    "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000",
                    "-t", "2", "-c:v", "mpeg2video", "-b:v", "2M", "-c:a", "mp2",
                    "-f", "mpegts", "-muxrate", "27000000", str(path)], check=True)


def receive(sock, seconds):
    """Datagrams for `seconds` after the first one arrives."""
    sock.settimeout(20)
    data = bytearray()
    sizes = set()
    first = sock.recv(65536)
    data += first
    sizes.add(len(first))
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        d = sock.recv(65536)
        data += d
        sizes.add(len(d))
    return bytes(data), sizes


def test_auto_play_preset_plays_the_file_to_udp_and_ffprobe_reads_it_cleanly(sandbox, panel, tmp_path):
    ts = tmp_path / "clip.ts"
    make_ts(ts)

    # The preset: the program itself opens the file, takes auto play on, and saves its state at the end.
    first = Orbitrax(sandbox, "--uptime-offset", "1000", "--open", str(ts), "--auto-play", "on")
    try:
        first.wait_for("orbitrax: started")
    finally:
        assert first.stop() == 0
    assert sandbox.state.exists()

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8 << 20)
    sock.bind(("127.0.0.1", 0))
    port = sock.getsockname()[1]
    run = Orbitrax(sandbox, "--uptime-offset", "1000", "--play-port", f"udp://127.0.0.1:{port}")
    try:
        run.wait_for("orbitrax: started")
        data, sizes = receive(sock, 5.0)  # more than two passes of the 2-second clip
        run.wait_for("play lamp lit")
    finally:
        assert run.stop() == 0
        sock.close()

    assert sizes == {7 * 188}
    assert data[0] == 0x47 and len(data) % 188 == 0
    assert len(data) > 2 * ts.stat().st_size  # the loop seam was crossed

    out = tmp_path / "received.ts"
    out.write_bytes(data)
    probe = subprocess.run(["ffprobe", "-v", "warning", "-show_entries", "stream=codec_name",
                            "-of", "csv=p=0", str(out)], capture_output=True, text=True)
    assert probe.returncode == 0
    assert probe.stderr.strip() == "", probe.stderr  # no continuity errors, no corrupt packets
    assert sorted({line.split(",")[0] for line in probe.stdout.split()}) == ["mp2", "mpeg2video"]


def test_play_lamp_is_lit_by_auto_play_and_put_out_at_the_end(sandbox, panel, tmp_path):
    ts = tmp_path / "clip.ts"
    make_ts(ts)
    run = Orbitrax(sandbox, "--uptime-offset", "1000", "--open", str(ts), "--auto-play", "on")
    try:
        run.wait_for("play lamp lit")
    finally:
        assert run.stop() == 0
    lamps = panel.messages(4)
    assert lamps[:2] == [(WM_PANEL_LED, 0, 0), (WM_PANEL_LED, 1, 0)]  # start-up
    assert lamps[2:] == [(WM_PANEL_LED, 0, 1), (WM_PANEL_LED, 0, 0)]  # auto play, then the shutdown
