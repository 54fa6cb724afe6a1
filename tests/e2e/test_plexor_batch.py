"""plexor's batch face end to end: a configuration written here is multiplexed, the stream taken apart
again, and the instrument's own analysis (orbitrax --analyze) reads both."""

import json
import os
import pathlib
import signal
import subprocess

import pytest

from test_plexor_support import (FRAME, NULL_PID, ORBITRAX, PLEXOR, SUPER_FRAME, index_of, mixed_configuration,
                                 packets, pid_of, run)


@pytest.fixture(autouse=True)
def binaries():
    for b in (PLEXOR, ORBITRAX):
        if not pathlib.Path(b).exists():
            pytest.fail(f"program not found: {b}")


def test_multiplexed_ts_come_back_byte_for_byte(tmp_path):
    frames = 40
    cfg, sources = mixed_configuration(tmp_path, frames)
    mux = tmp_path / "mux.trp"
    r = run([PLEXOR, "mux", str(cfg), "--output", str(mux)])
    assert r.returncode == 0, r.stderr
    assert mux.stat().st_size == frames * SUPER_FRAME
    assert "plexor: super-frame 32 of 40 (80 %)" in r.stderr

    out = tmp_path / "out"
    r = run([PLEXOR, "demux", str(mux), "--output-dir", str(out)])
    assert r.returncode == 0, r.stderr
    slots = [12, 12, 6, 18]
    for row, (source, size) in enumerate(sources, start=1):
        data = (out / f"TS{row}.trp").read_bytes()
        assert len(data) == slots[row - 1] * 8 * 204 * frames
        got = [p for p in packets(data, 204) if pid_of(p) != NULL_PID]
        want = [p for p in packets(source, size) if pid_of(p) != NULL_PID]
        # In order per PID (the split TS sends its LQ PID on its own layer), byte for byte after the sync.
        for pid in {pid_of(p) for p in want}:
            g = [p[1:188] for p in got if pid_of(p) == pid]
            w = [p[1:188] for p in want if pid_of(p) == pid]
            assert g == w, f"TS{row} PID {pid:#x}"
        assert len(got) == len(want)
        assert all(p[0] == 0x47 for p in packets(data, 204))
    dummy = (out / "TS4.trp").read_bytes()
    assert all(pid_of(p) == NULL_PID for p in packets(dummy, 204))


def test_the_instrument_recognises_the_streams(tmp_path):
    cfg, _ = mixed_configuration(tmp_path, 8)
    mux = tmp_path / "mux.trp"
    assert run([PLEXOR, "mux", str(cfg), "--output", str(mux)]).returncode == 0
    out = tmp_path / "out"
    assert run([PLEXOR, "demux", str(mux), "--output-dir", str(out)]).returncode == 0

    r = run([ORBITRAX, "--analyze", str(mux), "--json"])
    assert r.returncode == 0, r.stderr
    analysis = json.loads(r.stdout)
    assert analysis["transport_stream"]["format"] == "M-TMCC"
    assert [t["ts_id"] for t in analysis["tmcc"]] == [0x4010, 0x4011, 0x4012, 0xFFFE]
    text = run([ORBITRAX, "--analyze", str(mux)]).stdout
    for ts_id in ("0x4010", "0x4011", "0x4012", "0xFFFE"):
        assert f"TSID:{ts_id}" in text.replace("TSID:0X", "TSID:0x"), text

    # Each demultiplexed TS: S-TMCC of its own slots (the frame period), at their rate.
    for row, (layers, slots) in enumerate([("TC8PSK/12", 12), ("QPSK(3/4)/8, BPSK/4", 12),
                                           ("QPSK(1/2)/6", 6), ("TC8PSK/18", 18)], start=1):
        path = out / f"TS{row}.trp"
        r = run([ORBITRAX, "--analyze", str(path), "--json"])
        assert r.returncode == 0, r.stderr
        analysis = json.loads(r.stdout)
        assert analysis["transport_stream"]["format"] == "S-TMCC", path
        assert analysis["transport_stream"]["packet_size"] == 204
        assert abs(analysis["transport_stream"]["rate_bps"] - slots * 1.179375e6) < 1e-3
        assert layers in analysis["tree"]["label"], analysis["tree"]["label"]
        info = json.loads(run([PLEXOR, "info", str(path), "--json"]).stdout)
        assert info["kind"] == "S-TMCC" and info["tsId"] == [0x4010, 0x4011, 0x4012, 0xFFFE][row - 1]


def test_info_and_exit_codes(tmp_path):
    cfg, _ = mixed_configuration(tmp_path, 6)
    r = run([PLEXOR, "info", str(cfg), "--json"])
    assert r.returncode == 0, r.stderr
    info = json.loads(r.stdout)
    assert info["kind"] == "configuration"
    assert [t["tsId"] for t in info["configurations"][0]["ts"]] == [0x4010, 0x4011, 0x4012, 0xFFFE]
    assert run([PLEXOR, "mux"]).returncode == 2
    assert run([PLEXOR, "demux", str(cfg)]).returncode == 2
    r = run([PLEXOR, "mux", str(tmp_path / "none.cfg"), "--output", str(tmp_path / "o.trp")])
    assert r.returncode == 1
    assert r.stderr == f'plexor: Failed to open document. : "{tmp_path / "none.cfg"}"\n'
    r = run([PLEXOR, "demux", str(cfg), "--output-dir", str(tmp_path)])
    assert r.returncode == 1
    assert "Error: cannot get TMCC Information" in r.stderr


def test_interrupt_cancels_after_the_current_frame(tmp_path):
    # The output is a pipe read slowly, so the run is surely still going when the signal comes.
    cfg, _ = mixed_configuration(tmp_path, 200)
    fifo = tmp_path / "out.fifo"
    os.mkfifo(fifo)
    proc = subprocess.Popen([PLEXOR, "mux", str(cfg), "--output", str(fifo)], stderr=subprocess.PIPE, text=True)
    try:
        with open(fifo, "rb") as pipe:
            got = pipe.read(5 * FRAME + 100)
            proc.send_signal(signal.SIGINT)
            while chunk := pipe.read(65536):
                got += chunk
        err = proc.communicate(timeout=30)[1]
    finally:
        if proc.poll() is None:
            proc.kill()
    assert proc.returncode == 1
    assert "plexor: cancelled" in err
    assert len(got) % FRAME == 0
    assert FRAME * 5 < len(got) < 200 * SUPER_FRAME
