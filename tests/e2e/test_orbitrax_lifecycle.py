"""orbitrax's life cycle as a user sees it: start, registry, last state, second copy, help."""

import configparser
import signal
import struct
import subprocess

import pytest

from orbitrax_process import BIN, WM_PANEL_LED, Orbitrax


def read_registry(sandbox):
    ini = configparser.ConfigParser(interpolation=None)
    ini.optionxform = str
    ini.read(sandbox.registry)
    return ini["Settings"]


def preset_data_path(data: bytes) -> str:
    """The data path of a preset's document header: "VLM,ZAR", a 32-bit word, then the path."""
    assert data[0] == 7 and data[1:8] == b"VLM,ZAR"
    assert struct.unpack_from("<I", data, 8)[0] == 0x0FFFFFFF
    n = data[12]
    assert n < 255
    return data[13:13 + n].decode("latin-1")


def with_data_path(data: bytes, path: str) -> bytes:
    old = data[12]
    new = path.encode("latin-1")
    return data[:12] + bytes([len(new)]) + new + data[13 + old:]


def test_fresh_start_writes_registry_and_state_on_sigterm(sandbox, panel):
    run = Orbitrax(sandbox)
    try:
        run.wait_for("orbitrax: started")
        # Both lamps are put out at start-up: play (0) then record (1), dark (0).
        assert panel.messages(2) == [(WM_PANEL_LED, 0, 0), (WM_PANEL_LED, 1, 0)]
        assert not sandbox.state.exists()
        assert run.stop() == 0
    finally:
        run.kill()
    assert "orbitrax: stopped" in run.lines
    assert not any("Front Panel does not respond." in l for l in run.lines)
    values = read_registry(sandbox)
    assert values["SocketPort"] == "49152"
    assert values["TxTerm"] == "2"
    assert values["RxTerm"] == "0"
    assert values["PrivateSetting"] == "1, 1, 1, 260, 210, 155,"
    assert preset_data_path(sandbox.state.read_bytes()) == ""


def test_next_start_restores_the_state_and_keeps_the_registry(sandbox, panel):
    run = Orbitrax(sandbox)
    run.wait_for("orbitrax: started")
    assert run.stop(signal.SIGINT) == 0

    # Between runs: a data file in the last state and a layout in the registry.
    sandbox.state.write_bytes(with_data_path(sandbox.state.read_bytes(), "E:\\streams\\news.trp"))
    text = sandbox.registry.read_text()
    text = text.replace("SocketPort=49152", "SocketPort=5025")
    text = text.replace("PrivateSetting=1, 1, 1, 260, 210, 155,", "PrivateSetting=0, 1, 3, 0, 0, 0")
    sandbox.registry.write_text(text)

    run = Orbitrax(sandbox)
    try:
        run.wait_for("orbitrax: started")
        assert run.stop() == 0
    finally:
        run.kill()
    assert not any("Error" in l for l in run.lines), run.lines
    assert preset_data_path(sandbox.state.read_bytes()) == "E:\\streams\\news.trp"
    values = read_registry(sandbox)
    assert values["SocketPort"] == "5025"
    assert values["PrivateSetting"] == "0, 1, 3, 260, 210, 155,"


def test_a_second_copy_is_refused_and_leaves_the_first_alone(sandbox, panel):
    first = Orbitrax(sandbox)
    try:
        first.wait_for("orbitrax: started")
        before = sandbox.registry.read_text() if sandbox.registry.exists() else None
        second = Orbitrax(sandbox)
        assert second.finish(timeout=30) != 0
        assert any("This program is already running." in l for l in second.lines)
        assert not any("started" in l for l in second.lines)
        assert first.proc.poll() is None
        after = sandbox.registry.read_text() if sandbox.registry.exists() else None
        assert after == before
        assert first.stop() == 0
    finally:
        first.kill()
    assert sandbox.state.exists()


def test_a_hardware_fault_ends_the_start_with_its_message(sandbox):
    run = Orbitrax(sandbox, "--main-boards", "2")
    try:
        assert run.finish(timeout=30) == 1
    finally:
        run.kill()
    assert "orbitrax: Error: More than one Main-IO board are installed." in run.lines
    assert not sandbox.state.exists()
    assert sandbox.registry.exists()


def test_help_lists_every_option():
    out = subprocess.run([BIN, "--help"], capture_output=True, text=True, timeout=30)
    assert out.returncode == 0
    for option in ("--headless", "--window", "--config", "--runtime", "--start-folder", "--drive-root",
                   "--drive", "--option-board", "--main-boards", "--driver-fault", "--play-port",
                   "--record-port", "--uptime-offset", "--shutdown-command", "--reboot-command", "--analyze"):
        assert option in out.stdout, option


def test_bad_options_are_refused():
    out = subprocess.run([BIN, "--option-board", "teleporter"], capture_output=True, text=True, timeout=30)
    assert out.returncode == 2
    assert "unknown option board" in out.stderr


def test_the_window_face_runs_on_the_offscreen_platform(sandbox, panel):
    run = Orbitrax(sandbox, face="--window", env={"QT_QPA_PLATFORM": "offscreen"})
    try:
        run.wait_for("orbitrax:", timeout=30)
        if any("no window face" in l for l in run.lines):
            pytest.skip("built without Qt")
        run.wait_for("orbitrax: started")
        assert panel.messages(2) == [(WM_PANEL_LED, 0, 0), (WM_PANEL_LED, 1, 0)]
        assert run.stop() == 0
    finally:
        run.kill()
    assert sandbox.state.exists()
    assert read_registry(sandbox)["PrivateSetting"] == "1, 1, 1, 260, 210, 155,"
