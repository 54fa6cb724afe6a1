"""Recording end to end with two real programs on 127.0.0.1: one orbitrax plays an ffmpeg-made TS (update
off, loop on) over UDP, RTP or SRT; a second one, in Record mode, records from that port a capture by size with a 50 %
trigger pulled after the pre-trigger part is full. The capture must be a contiguous, byte-exact slice of
what was played, starting at a packet, of the requested size within a packet.

Both are driven as a rack script drives them: the settings by --scpi at start-up (the player then plays by
auto play), the capture's start, trigger and end by remote commands over the recorder's SCPI socket."""

import os
import shutil
import socket
import subprocess
import time

import pytest

from netns import netns  # noqa: F401
from orbitrax_process import Orbitrax, Sandbox

pytestmark = pytest.mark.skipif(not shutil.which("ffmpeg"), reason="needs ffmpeg")

MIB = 1 << 20


def make_ts(path, seconds=4, muxrate=38785317):
    # Video at a constant 4 Mbit/s (a test pattern alone would need far less), so that a sender that drops
    # the mux's null packets still sends megabytes a second.
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y",
                    "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                    "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000",
                    "-t", str(seconds), "-c:v", "mpeg2video", "-b:v", "4M", "-minrate", "4M", "-maxrate", "4M",
                    "-bufsize", "1M", "-c:a", "mp2",
                    "-f", "mpegts", "-muxrate", str(muxrate), str(path)], check=True)


def free_udp_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def free_tcp_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Scpi:
    """A plain SCPI client on the recorder's socket: messages end in LF, responses in CR LF."""

    def __init__(self, port):
        deadline = time.monotonic() + 20
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=60)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        self.buffer = b""

    def write(self, message):
        self.sock.sendall(message.encode() + b"\n")

    def query(self, message):
        self.write(message)
        while b"\r\n" not in self.buffer:
            chunk = self.sock.recv(4096)
            assert chunk, "the instrument closed the connection"
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\r\n", 1)
        return line.decode()

    def close(self):
        self.sock.close()


def start_recorder(box, record_port, size_mb, trigger_percent):
    """The recorder in Record mode with its target set, and a client on its socket."""
    port = free_tcp_port()
    box.registry.parent.mkdir(parents=True, exist_ok=True)
    box.registry.write_text(f"[Settings]\nSocketPort={port}\n")
    recorder = Orbitrax(box, "--uptime-offset", "1000", "--front-panel", "off", "--record-port", record_port,
                        "--remote-bind", "127.0.0.1",
                        "--scpi", f":REC:TARG:SIZE {size_mb};TRIG:POS {trigger_percent}", "--scpi", ":SYST:MODE REC")
    recorder.wait_for("orbitrax: started")
    return recorder, Scpi(port)


def wait_for_packets(client, timeout=30):
    """Until the recorder's input monitor has found the packets of the stream that comes in."""
    deadline = time.monotonic() + timeout
    while client.query(":REC:PACK?") != "188":
        assert time.monotonic() < deadline, "the recorder found no packets in its input"
        time.sleep(0.2)


def count(run, text):
    return sum(text in line for line in run.lines)


def wait_count(run, text, n, timeout=30.0):
    deadline = time.monotonic() + timeout
    while count(run, text) < n:
        if time.monotonic() > deadline or run.proc.poll() is not None:
            raise AssertionError(f"{text!r} seen {count(run, text)} times, wanted {n}; output: {run.lines}")
        time.sleep(0.05)


def slice_start(played, captured):
    """Where the capture starts in the clip played in a loop (a packet boundary), or None when it is not one
    contiguous slice of it. The clip's video repeats whole runs of packets (the test pattern changes little
    from frame to frame), so the capture's first packets may be found at more than one place: every place
    they are found is tried against the whole capture."""
    loops = played * (len(captured) // len(played) + 3)
    # Null packets are all alike: anchor on the first packets that are not.
    first = next(i for i in range(0, len(captured), 188) if captured[i + 1:i + 3] != b"\x1f\xff")
    anchor = captured[first:first + 188 * 40]
    at = loops.find(anchor, len(played))  # a whole clip before it, so that any start is in range
    while 0 <= at < 2 * len(played):
        start = at - first
        if start % 188 == 0 and loops[start:start + len(captured)] == captured:
            return start
        at = loops.find(anchor, at + 1)
    return None


# (play port, record port) for each transport; SRT: the recorder listens, the player calls it. Multicast runs
# in a network namespace of the test's own (the netns fixture), where the group is routed over lo.
TRANSPORTS = {
    "multicast": ("udp://239.10.0.2:{p}?ttl=1&iface=lo", "udp://239.10.0.2:{p}"),
    "udp": ("udp://127.0.0.1:{p}", "udp://127.0.0.1:{p}"),
    "rtp": ("rtp://127.0.0.1:{p}", "rtp://127.0.0.1:{p}"),
    "srt": ("srt://127.0.0.1:{p}?mode=caller", "srt://127.0.0.1:{p}?mode=listener"),
}


@pytest.mark.parametrize("transport", sorted(TRANSPORTS))
def test_second_orbitrax_records_a_triggered_byte_exact_slice_of_what_the_first_plays(request, tmp_path, transport):
    if transport == "multicast":
        request.getfixturevalue("netns")
    port = free_udp_port()
    play_port, record_port = (spec.format(p=port) for spec in TRANSPORTS[transport])
    clip = tmp_path / "clip.ts"
    make_ts(clip)
    played = clip.read_bytes()

    player_box, recorder_box = Sandbox(tmp_path / "player"), Sandbox(tmp_path / "recorder")
    (recorder_box.drives / "e").mkdir()  # the data drive, E:, where captures go by default
    player = recorder = client = None
    try:
        recorder, client = start_recorder(recorder_box, record_port, 4, 50)
        player = Orbitrax(player_box, "--uptime-offset", "1000", "--front-panel", "off", "--open", str(clip),
                          "--play-port", play_port, "--scpi", ":PLAY:UPDA OFF;LOOP ON;CLOC:RATE 38.785317",
                          "--auto-play", "on")
        player.wait_for("play lamp lit")

        wait_for_packets(client)
        client.write(":REC:STAR")
        wait_count(recorder, "record lamp lit", 1)
        wait_count(recorder, "record lamp blinking", 1)  # the pre-trigger part is full
        client.write("*TRG")
        assert client.query("*OPC?") == "1"  # the capture is written
        wait_count(recorder, "record lamp dark", 1)
        assert client.query(":SYST:ERR?") == '0,"No error"'
    finally:
        if client is not None:
            client.close()
        for run in (player, recorder):
            if run is not None:
                assert run.stop() == 0, run.lines

    captures = sorted((recorder_box.drives / "e").glob("*.trp"))
    assert len(captures) == 1, list((recorder_box.drives).rglob("*"))
    captured = captures[0].read_bytes()
    assert not (recorder_box.drives / "e" / "tmp$$$.trp").exists()
    assert 4 * MIB - 188 < len(captured) <= 4 * MIB
    assert captured[0] == 0x47 and captured[188] == 0x47
    assert slice_start(played, captured) is not None, "not one contiguous byte-exact slice of what was played"


# ffmpeg as the sender (a muxer nobody here wrote): RTP with its own MPEG-TS packetising, and SRT.
FFMPEG_SENDERS = {
    "rtp": (["-f", "rtp_mpegts", "rtp://127.0.0.1:{p}"], "rtp://127.0.0.1:{p}"),
    "srt": (["-f", "mpegts", "srt://127.0.0.1:{p}?mode=caller"], "srt://127.0.0.1:{p}?mode=listener"),
}


@pytest.mark.parametrize("transport", sorted(FFMPEG_SENDERS))
def test_orbitrax_records_what_ffmpeg_sends_and_ffprobe_reads_it_cleanly(tmp_path, transport):
    if not shutil.which("ffprobe"):
        pytest.skip("needs ffprobe")
    clip = tmp_path / "clip.ts"
    make_ts(clip, seconds=20, muxrate=10_000_000)
    port = free_udp_port()
    args, record_port = FFMPEG_SENDERS[transport]
    box = Sandbox(tmp_path / "recorder")
    (box.drives / "e").mkdir()
    recorder = sender = client = None
    try:
        recorder, client = start_recorder(box, record_port.format(p=port), 2, 0)
        sender = subprocess.Popen(["ffmpeg", "-loglevel", "error", "-re", "-i", str(clip), "-c", "copy",
                                   *[a.format(p=port) for a in args]])
        wait_for_packets(client)
        client.write(":REC:STAR")
        assert client.query("*OPC?") == "1"
        wait_count(recorder, "record lamp dark", 1)
    finally:
        if sender is not None:
            sender.kill()
            sender.wait()
        if client is not None:
            client.close()
        if recorder is not None:
            assert recorder.stop() == 0, recorder.lines

    captures = sorted((box.drives / "e").glob("*.trp"))
    assert len(captures) == 1
    captured = captures[0].read_bytes()
    assert 2 * MIB - 188 < len(captured) <= 2 * MIB and captured[0] == 0x47
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
                            str(captures[0])], capture_output=True, text=True)
    assert probe.returncode == 0, probe.stderr
    assert sorted({line.split(",")[0] for line in probe.stdout.split()}) == ["mp2", "mpeg2video"]
