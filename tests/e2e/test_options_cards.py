"""The option cards end to end. The SMPTE 310M option: the program starts with the 310M card fitted, takes the 8VSB port
mode at its start-up, and plays an ffmpeg-made 8VSB-rate TS through the option's set-up to UDP on
127.0.0.1, where ffprobe reads it cleanly. The IEEE 1394 option: a play goes onto the simulated 1394 bus and
what the deck listening there receives leaves by the UDP play port; a capture records what the tuner sends
over the bus (as partial TS, with the source packet headers); the option commands through PyVISA. The
modulator: its FPGA folder from the command line or the registry, and its commands through PyVISA."""

import shutil
import socket
import subprocess
import time

import pytest

from orbitrax_process import Orbitrax
from test_play_udp import receive
from program_input import KEY_RECORD, TestInput
from test_record_two_programs import free_udp_port, wait_count
from test_record_two_programs import make_ts as make_4m_ts

pytestmark = pytest.mark.skipif(not (shutil.which("ffmpeg") and shutil.which("ffprobe")),
                                reason="needs ffmpeg and ffprobe")


def make_vsb_ts(path):
    # Muxed at the 8VSB rate (19.392658 Mbit/s), the rate the 310M port plays at.
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y",
                    "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                    "-t", "2", "-c:v", "mpeg2video", "-b:v", "2M",
                    "-f", "mpegts", "-muxrate", "19392658", str(path)], check=True)


def test_a_play_through_the_310m_option_reaches_the_play_port(sandbox, panel, tmp_path):
    ts = tmp_path / "vsb.ts"
    make_vsb_ts(ts)
    first = Orbitrax(sandbox, "--uptime-offset", "1000", "--option-board", "smpte310m",
                     "--open", str(ts), "--auto-play", "on")
    try:
        first.wait_for("orbitrax: started")
    finally:
        assert first.stop() == 0
    assert not any("Not initialize SMPTE310M port" in line for line in first.lines), first.lines

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8 << 20)
    sock.bind(("127.0.0.1", 0))
    port = sock.getsockname()[1]
    run = Orbitrax(sandbox, "--uptime-offset", "1000", "--option-board", "smpte310m",
                   "--play-port", f"udp://127.0.0.1:{port}")
    try:
        run.wait_for("orbitrax: started")
        data, sizes = receive(sock, 4.0)
        run.wait_for("play lamp lit")
    finally:
        assert run.stop() == 0
        sock.close()

    assert sizes == {7 * 188}
    assert data[0] == 0x47 and len(data) % 188 == 0
    out = tmp_path / "received.ts"
    out.write_bytes(data)
    probe = subprocess.run(["ffprobe", "-v", "warning", "-show_entries", "stream=codec_name",
                            "-of", "csv=p=0", str(out)], capture_output=True, text=True)
    assert probe.returncode == 0
    assert probe.stderr.strip() == "", probe.stderr
    assert {line.split(",")[0] for line in probe.stdout.split()} == {"mpeg2video"}


def test_a_modulator_without_its_fpga_files_is_reported_with_the_missing_file(sandbox, tmp_path):
    missing = tmp_path / "no-such-folder"
    run = Orbitrax(sandbox, "--option-board", "isdbt", "--modulator-config", str(missing))
    assert run.finish() != 0  # the start-up fails
    text = "\n".join(run.lines)
    assert f"{missing}/U600.bit" in text, text
    assert "Not initialize ISDB-T modulator" in text, text


pyvisa = pytest.importorskip("pyvisa")
pytest.importorskip("pyvisa_py")
from test_remote_pyvisa import Instrument, make_ts  # noqa: E402

KEY_OPTION_SOURCE, KEY_RECORD_MODE = 32826, 32775


def ffprobe_codecs(path, clean=True):
    probe = subprocess.run(["ffprobe", "-v", "warning" if clean else "error", "-show_entries", "stream=codec_name",
                            "-of", "csv=p=0", str(path)], capture_output=True, text=True)
    assert probe.returncode == 0, probe.stderr
    if clean:
        assert probe.stderr.strip() == "", probe.stderr
    return sorted({line.split(",")[0] for line in probe.stdout.split()})


def wait_until(done, timeout=20.0):
    deadline = time.monotonic() + timeout
    while not done():
        assert time.monotonic() < deadline, "timed out"
        time.sleep(0.1)


def play_once(v, rx):
    """The datagrams of one play without loop: their bytes and their sizes."""
    v.write(":PLAY:STAR")
    assert v.query("*OPC?") == "1"
    rx.settimeout(2)
    data, sizes = bytearray(), []
    try:
        while True:
            d = rx.recv(65536)
            data += d
            sizes.append(len(d))
    except socket.timeout:
        pass
    return bytes(data), sizes


def test_a_play_through_the_1394_output_reaches_the_play_port_as_the_listening_deck_receives_it(sandbox, tmp_path):
    drive = sandbox.drives / "e"
    drive.mkdir()
    make_ts(drive / "clip.ts")
    clip_size = (drive / "clip.ts").stat().st_size
    rx = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    rx.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8 << 20)
    rx.bind(("127.0.0.1", 0))
    inst = Instrument(sandbox, "--option-board", "1394", "--play-port", f"udp://127.0.0.1:{rx.getsockname()[1]}")
    try:
        v = inst.visa
        assert v.query(":SYST:OPT?") == "5,3,21"
        nodes = v.query(":I1394I:NODE:CAT?")
        assert '"1,12624129,65537,Kurobe,DHR-1000 D-VHS"' in nodes and "TS-400 Tuner" in nodes
        assert v.query(":I1394I:NODE:ID?") == '"0,1447382095,1886663939,Velmora,ZR5000 op.05"'
        assert v.query(":PLAY:ASI:FORM BURS;:PLAY:ASI:FORM?") == "BYTE"
        # 204-byte packets out of the main board: 16 parity bytes each after the TS packet.
        v.write(":PLAY:LOAD:FILE 'E:\\clip.ts';:PLAY:LOOP OFF;:PLAY:PACK 204")
        assert v.query(":PLAY:PACK?") == "204"

        # Connected to the deck as talker: the deck gets the TS packets, without the parity.
        assert v.query(":I1394I:MODE?;:I1394I:CONN 1;:I1394I:STAT?;:I1394I:CONN?") == "PTOP;1;1"
        heard, heard_sizes = play_once(v, rx)
        assert v.query(":SYST:ERR?") == '0,"No error"'
        assert v.query(":I1394I:DISC;:I1394I:STAT?") == "0"

        # Without the connection the port carries the main board's own output: the 204-byte packets.
        # (A second play reports "Output Buffer Empty" at its end on any board: not this option's.)
        own, own_sizes = play_once(v, rx)
    finally:
        inst.close()
        rx.close()
    # Seven packets a datagram: 188-byte TS from the deck, 204-byte packets from the board. A play's last
    # datagram is sent when the next one begins (the 1394 play's tail opens the board's play).
    assert set(heard_sizes) == {7 * 188}, heard_sizes
    assert set(own_sizes[1:]) == {7 * 204} and own_sizes[0] % 188 == 0, own_sizes[:3]
    assert heard[0] == 0x47 and all(heard[i] == 0x47 for i in range(0, len(heard), 188))
    # Every packet of the clip crossed the bus (the play ends on null packets up to a block boundary).
    assert len(heard) + own_sizes[0] >= clip_size
    out = tmp_path / "heard.ts"
    out.write_bytes(heard)
    assert ffprobe_codecs(out) == ["mp2", "mpeg2video"]


def test_a_capture_through_the_1394_input_records_what_the_tuner_sends_as_partial_ts(sandbox, tmp_path):
    clip = tmp_path / "clip.ts"
    make_4m_ts(clip, seconds=20, muxrate=10_000_000)  # 4 Mbit/s of video: a sender dropping nulls keeps it
    (sandbox.drives / "e").mkdir()
    port = free_udp_port()
    driver = TestInput(str(tmp_path / "test.in"))
    inst = Instrument(sandbox, "--option-board", "1394", "--record-port", f"udp://127.0.0.1:{port}",
                      "--test-input", driver.path)
    sender = None
    try:
        driver.open()
        v = inst.visa
        driver.send("size 2", "trigger 0", f"key {KEY_RECORD_MODE}")
        wait_until(lambda: v.query(":SYST:MODE?") == "REC")
        driver.send(f"key {KEY_OPTION_SOURCE}")  # Record source: the option's input, its 1394 port
        time.sleep(0.5)
        assert v.query(":REC:I1394I:INPU?;:REC:I1394I:PART?") == "I1394I;1"
        # Listening to the tuner (catalogue position 3), which then sends the record port's stream.
        v.write(":I1394I:CONN 3")
        assert v.query(":I1394I:STAT?;:I1394I:CONN?;:SYST:ERR?") == '1;3;0,"No error"'
        sender = subprocess.Popen(["ffmpeg", "-loglevel", "error", "-re", "-i", str(clip), "-c", "copy",
                                   "-f", "mpegts", f"udp://127.0.0.1:{port}?pkt_size=1316"])
        time.sleep(4.5)  # a measured rate first
        driver.send(f"key {KEY_RECORD}")
        wait_count(inst.proc, "record lamp lit", 1)
        wait_count(inst.proc, "record lamp dark", 1)
    finally:
        if sender is not None:
            sender.kill()
            sender.wait()
        inst.close()
        driver.close()
    captures = sorted((sandbox.drives / "e").glob("*.trp"))
    assert len(captures) == 1
    captured = captures[0].read_bytes()
    assert 2 * (1 << 20) - 192 <= len(captured) <= 2 * (1 << 20)
    # 192-byte units: the TS packets with the 4-byte source packet headers of the bus between them (the
    # capture begins at a sync byte); a header is a 25-bit cycle-timer stamp.
    assert all(captured[i] == 0x47 for i in range(0, len(captured) - 192, 192))
    assert all(captured[i + 188] & 0xFE == 0 for i in range(0, len(captured) - 192, 192))
    # A capture begins anywhere in a picture: ffprobe says so for its first one, and reads the rest.
    assert ffprobe_codecs(captures[0], clean=False) == ["mp2", "mpeg2video"]


def write_bit_files(folder):
    folder.mkdir(parents=True, exist_ok=True)
    for name in ("U600.bit", "U700.bit"):
        (folder / name).write_bytes(b"header text" + b"\xff" * 4 + bytes([0xAA, 0x99, 0x55, 0x66]) + bytes(range(64)))


def test_the_modulator_folder_is_kept_in_the_registry_and_its_commands_answer_through_pyvisa(sandbox, tmp_path):
    folder = tmp_path / "fpga"
    write_bit_files(folder)
    first = Instrument(sandbox, "--option-board", "isdbt", "--modulator-config", str(folder))
    first.close()
    registry = sandbox.registry.read_text()
    assert f"ModulatorConfig={folder}" in registry

    # The next start takes the folder from the registry (the socket port there too).
    proc = Orbitrax(sandbox, "--uptime-offset", "1000", "--front-panel", "off", "--option-board", "isdbt",
                    "--remote-bind", "127.0.0.1")
    proc.wait_for("orbitrax: started")
    inst = Instrument.__new__(Instrument)
    inst.port, inst.proc, inst.rm = first.port, proc, pyvisa.ResourceManager("@py")
    inst.visa = inst.open()
    try:
        v = inst.visa
        assert v.query("*IDN?").startswith("VELMORA, ZM5100, V4.11")
        assert v.query(":SYST:OPT?") == "0,3,21,33,49,18"
        assert v.query(":PLAY:ISDBT:FREQ:CHAN 40;CHAN?") == "40"
        v.write(":PLAY:ISDBT:FREQ:CHAN 63")
        assert v.query(":SYST:ERR?") == '-200,"Execution error,out of range,:PLAY:ISDBT:FREQ:CHAN 63"'
        assert v.query(":PLAY:ISDBT:PLL:LOCK?") == "1"
        assert v.query(":PLAY:ASI:FORM BYTE;:PLAY:ASI:FORM?") == "BYTE"
        v.write(":CAL:MODE ON;:CAL:DATA 40,2,100,-5,3,90,7")
        assert v.query(":CAL:DATA? 40") == "40,2,100,-5,3,90,7"
        v.write(":CAL:DATA 13,16,0,0,0,0,0")
        assert v.query(":SYST:ERR?") == \
            '-200,"Execution error,out of range: I Coarse Gain,:CAL:DATA 13,16,0,0,0,0,0"'
        v.write(":CAL:MODE OFF")
    finally:
        inst.close()
