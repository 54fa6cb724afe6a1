"""The option cards end to end. The SMPTE 310M option: the program starts with the 310M card fitted, takes the 8VSB port
mode at its start-up, and plays an ffmpeg-made 8VSB-rate TS through the option's set-up to UDP on
127.0.0.1, where ffprobe reads it cleanly."""

import shutil
import socket
import subprocess

import pytest

from orbitrax_process import Orbitrax
from test_play_udp import receive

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
