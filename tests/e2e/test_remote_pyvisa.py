"""Remote control end to end: the real program, headless on the simulated board, driven by PyVISA with
pyvisa-py over TCPIP::127.0.0.1::PORT::SOCKET, as a broadcast engineer's script drives it."""

import shutil
import socket
import subprocess
import threading
import time

import pytest

from orbitrax_process import Orbitrax

pyvisa = pytest.importorskip("pyvisa")
pytest.importorskip("pyvisa_py")
pytestmark = pytest.mark.skipif(not (shutil.which("ffmpeg") and shutil.which("ffprobe")),
                                reason="needs ffmpeg and ffprobe")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_ts(path, seconds=2, muxrate=4_000_000):
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y",
                    "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                    "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000",
                    "-t", str(seconds), "-c:v", "mpeg2video", "-b:v", "1M", "-c:a", "mp2",
                    "-f", "mpegts", "-muxrate", str(muxrate), str(path)], check=True)


def write_port(sandbox, port):
    sandbox.registry.parent.mkdir(parents=True, exist_ok=True)
    sandbox.registry.write_text(f"[Settings]\nSocketPort={port}\n")


class Instrument:
    def __init__(self, sandbox, *extra):
        self.port = free_port()
        write_port(sandbox, self.port)
        self.proc = Orbitrax(sandbox, "--uptime-offset", "1000", "--front-panel", "off",
                             "--remote-bind", "127.0.0.1", *extra)
        self.proc.wait_for("orbitrax: started")
        self.rm = pyvisa.ResourceManager("@py")
        self.visa = self.open()

    def open(self):
        v = self.rm.open_resource(f"TCPIP::127.0.0.1::{self.port}::SOCKET")
        v.read_termination = "\r\n"
        v.write_termination = "\n"
        v.timeout = 20000
        return v

    def close(self):
        try:
            self.visa.close()
        finally:
            assert self.proc.stop() == 0


@pytest.fixture
def instrument(sandbox, request):
    made = []

    def start(*extra):
        i = Instrument(sandbox, *extra)
        made.append(i)
        return i

    yield start
    for i in made:
        i.close()


def receive_until_quiet(sock, quiet=1.5, first_timeout=20):
    sock.settimeout(first_timeout)
    data = bytearray(sock.recv(65536))
    sock.settimeout(quiet)
    try:
        while True:
            data += sock.recv(65536)
    except socket.timeout:
        pass
    return bytes(data)


def test_a_script_opens_a_file_sets_rate_loop_update_and_plays_it_to_udp(sandbox, instrument, tmp_path):
    drive = sandbox.drives / "e"
    drive.mkdir()
    make_ts(drive / "clip.ts")
    rx = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    rx.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8 << 20)
    rx.bind(("127.0.0.1", 0))
    inst = instrument("--play-port", f"udp://127.0.0.1:{rx.getsockname()[1]}")
    v = inst.visa

    assert v.query("*IDN?").startswith("VELMORA, ZR5000, V4.11, H")
    v.write(":PLAY:LOAD:FILE 'E:\\clip.ts'")
    v.write(":PLAY:CLOC:RATE 4.0;:PLAY:LOOP OFF;:PLAY:UPDA ON")
    assert v.query(":PLAY:LOAD:FILE?;:PLAY:CLOC:RATE?;:PLAY:LOOP?;:PLAY:UPDA?") == \
        '"E:\\clip.ts";4.00000000E+00;0;1'
    assert v.query(":SYST:ERR?") == '0,"No error"'

    start = time.monotonic()
    v.write(":PLAY:STAR")
    assert v.query("*OPC?") == "1"  # returns once the play without loop has ended
    took = time.monotonic() - start
    assert v.query(":SYST:STAT?") == "0"
    data = receive_until_quiet(rx)
    rx.close()

    size = (drive / "clip.ts").stat().st_size
    # The whole file went out, once, then only whole null packets: the board closes the last transfer with
    # stuffing up to where a 4096-byte block ends on a packet boundary (at most 4096 packets of 188 bytes / 4).
    assert size <= len(data) <= size + 4096 * 188 // 4
    assert len(data) % 188 == 0
    assert all(((data[i + 1] & 0x1F) << 8 | data[i + 2]) == 0x1FFF for i in range(size, len(data), 188))
    # At 4 Mbit/s the file takes size * 8 / 4e6 seconds on the board's clock.
    assert took >= 0.8 * size * 8 / 4e6
    out = tmp_path / "received.ts"
    out.write_bytes(data)
    probe = subprocess.run(["ffprobe", "-v", "warning", "-show_entries", "stream=codec_name",
                            "-of", "csv=p=0", str(out)], capture_output=True, text=True)
    assert probe.returncode == 0
    assert probe.stderr.strip() == "", probe.stderr
    assert sorted({line.split(",")[0] for line in probe.stdout.split()}) == ["mp2", "mpeg2video"]

    # Again, and again: each play ends as the first did, with nothing in the error queue (the end of the
    # previous play is no fault of the next one).
    for _ in range(2):
        v.write(":PLAY:STAR")
        assert v.query("*OPC?") == "1"
        assert v.query(":SYST:ERR?") == '0,"No error"'


def test_errors_catalogue_and_state_store_and_load(sandbox, instrument):
    drive = sandbox.drives / "e"
    drive.mkdir()
    (drive / "a.trp").write_bytes(b"\x47" * 188 * 10)
    inst = instrument()
    v = inst.visa

    v.write(":BOGUS")
    v.write(":PLAY:CLOC:RATE 300")
    v.write(":MMEM:CDIR '/etc'")
    assert v.query(":SYST:ERR?").startswith('-113,"Undefined header')
    assert v.query(":SYST:ERR?").startswith('-200,"Execution error,out of range')
    assert v.query(":SYST:ERR?").startswith('-200,"Execution error,Invalid argument')
    assert v.query(":SYST:ERR?") == '0,"No error"'

    catalogue = v.query(":MMEM:CAT? 'E:\\'")
    used, free, entry = catalogue.split(",", 2)
    assert int(used) >= 0 and int(free) > 0
    assert entry.startswith('"a.trp,,1880,')

    v.write(":MMEM:CDIR:STAT 'E:';:PLAY:LOOP OFF;:PLAY:CLOC:RATE 8")
    v.write(":MMEM:STOR:STAT 'mine.set'")
    v.write(":PLAY:LOOP ON;:PLAY:CLOC:RATE 2")
    v.write(":MMEM:LOAD:STAT 'mine.set'")
    assert v.query(":PLAY:LOOP?;:PLAY:CLOC:RATE?") == "0;8.00000000E+00"
    v.write(":MMEM:LOAD:STAT 'missing.set'")
    assert v.query(":SYST:ERR?").startswith('-200,"Execution error,File not open')
    assert (drive / "mine.set").exists()


def test_scpi_at_start_up_sets_what_a_headless_user_needs(sandbox, tmp_path):
    ts = tmp_path / "clip.ts"
    make_ts(ts, seconds=1)
    run = Orbitrax(sandbox, "--uptime-offset", "1000", "--front-panel", "off", "--open", str(ts),
                   "--scpi", ":PLAY:CLOC:RATE 4.0;RATE?", "--scpi", ":PLAY:BOGUS", "--remote-bind", "127.0.0.1")
    try:
        run.wait_for("orbitrax: started")
        assert "4.00000000E+00" in run.lines
        assert any(l.startswith(':PLAY:BOGUS: -113,"Undefined header') for l in run.lines)
    finally:
        assert run.stop() == 0


# ---- Record by remote commands ----

def numbered_packet(i):
    """Packet i of the test feed: its index in the four bytes after the header, a payload below 0x40 (so
    no false sync byte lines up)."""
    return (bytes([0x47, 0x01, 0x00, 0x10 | (i & 0x0F)]) + i.to_bytes(4, "big") +
            bytes((i * 7 + j) & 0x3F for j in range(180)))


class UdpFeed:
    """Sends the numbered packets, seven to a datagram, at a steady rate to 127.0.0.1:port, until stopped."""

    def __init__(self, port, bits_per_second):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.port = port
        self.rate = bits_per_second / 8
        self.sent = 0  # bytes
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        start = time.monotonic()
        index = 0
        while not self._stop.is_set():
            due = (time.monotonic() - start) * self.rate
            while self.sent < due:
                datagram = b"".join(numbered_packet(index + k) for k in range(7))
                self.sock.sendto(datagram, ("127.0.0.1", self.port))
                index += 7
                self.sent += len(datagram)
            time.sleep(0.002)

    def wait_sent(self, more, timeout=60):
        target = self.sent + more
        deadline = time.monotonic() + timeout
        while self.sent < target:
            assert time.monotonic() < deadline, "the feed is not sending"
            time.sleep(0.02)

    def stop(self):
        self._stop.set()
        self._thread.join()
        self.sock.close()


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def assert_slice_of_feed(data):
    """The bytes are the feed from some packet on, without a gap."""
    assert data[0] == 0x47, "the capture does not start at a packet"
    first = int.from_bytes(data[4:8], "big")
    count = (len(data) + 187) // 188
    expected = b"".join(numbered_packet(first + k) for k in range(count))[:len(data)]
    assert data == expected, "not one contiguous byte-exact slice of what was fed"


MIB = 1 << 20


def test_a_script_records_a_triggered_capture_by_remote_commands(sandbox, instrument):
    drive = sandbox.drives / "e"
    drive.mkdir()
    port = free_udp_port()
    inst = instrument("--record-port", f"udp://127.0.0.1:{port}")
    v = inst.visa
    feed = UdpFeed(port, 20_000_000)
    try:
        v.write(":SYST:MODE REC")
        deadline = time.monotonic() + 20
        while v.query(":REC:PACK?") != "188":  # the monitor has found the packets
            assert time.monotonic() < deadline, "the input monitor found no packets"
            time.sleep(0.2)
        v.write(":REC:STOR:FILE 'E:\\cap.trp';MODE OVER;:REC:TARG:SIZE 4;TRIG:POS 50")
        assert v.query(":REC:TARG:SIZE?;TRIG:POS?;:REC:STOR:FILE?") == '4;50;"E:\\cap.trp"'
        v.write(":REC:STAR")
        assert v.query(":SYST:STAT?") == "3"
        # The pre-trigger part (2 MiB) fills, the trigger is taken after it (P + 256 KiB into the capture).
        feed.wait_sent(2 * MIB + 256 * 1024 + 1 * MIB)
        v.write("*TRG")
        assert v.query("*OPC?") == "1"  # returns once the capture is written
        assert v.query(":SYST:STAT?") == "2"
        assert v.query(":SYST:ERR?") == '0,"No error"'
    finally:
        feed.stop()
    captured = (drive / "cap.trp").read_bytes()
    assert 4 * MIB - 188 < len(captured) <= 4 * MIB
    assert_slice_of_feed(captured)
    assert not (drive / "tmp$$$.trp").exists()


def test_a_remote_play_whose_output_fails_reports_to_the_error_queue_and_the_log_without_a_box(sandbox, instrument,
                                                                                          tmp_path):
    """The SRT receiver hangs up after two seconds: the play port fails mid-run, which the board reports as
    the output running empty."""
    drive = sandbox.drives / "e"
    drive.mkdir()
    make_ts(drive / "clip.ts")
    port = free_udp_port()
    receiver = subprocess.Popen(["ffmpeg", "-nostdin", "-loglevel", "quiet", "-y", "-i",
                                 f"srt://127.0.0.1:{port}?mode=listener", "-c", "copy", "-t", "2", "-f", "mpegts",
                                 str(tmp_path / "received.ts")])
    try:
        time.sleep(0.5)
        inst = instrument("--play-port", f"srt://127.0.0.1:{port}?mode=caller")
        v = inst.visa
        v.write(":PLAY:LOAD:FILE 'E:\\clip.ts';:PLAY:LOOP ON;:PLAY:CLOC:RATE 4.0;:PLAY:STAR")
        assert v.query(":SYST:STAT?") == "1"
        receiver.wait(timeout=30)
        deadline = time.monotonic() + 30
        error = '0,"No error"'
        while error == '0,"No error"':
            assert time.monotonic() < deadline, "the failing output was not reported"
            time.sleep(0.2)
            error = v.query(":SYST:ERR?")
        assert error == '-200,"Execution error,Error: Output Buffer Empty."'
        log = (drive / "Orbitrax.log").read_text().splitlines()
        assert len(log) == 1, log
        assert log[0].endswith(', -200, "Execution error, Error: Output Buffer Empty."'), log
        assert not any("Output Buffer Empty" in line for line in inst.proc.lines), "a box was shown"
        assert v.query(":SYST:STAT?") == "1"  # the output goes on
        v.write(":PLAY:STOP")
    finally:
        if receiver.poll() is None:
            receiver.kill()
            receiver.wait()
