"""What a new user met when trying the program: a failed open that still played, a window face that
aborted without a display or could not be stopped while a box was open, and the command line."""

import signal
import socket
import subprocess
import time

import pytest

from orbitrax_process import BIN, Orbitrax

NO_DISPLAY = {"DISPLAY": ":97"}  # an X display nobody serves


@pytest.fixture(scope="module")
def window_face():
    env = {"PATH": "/usr/bin:/bin", **NO_DISPLAY}
    out = subprocess.run([BIN, "--window"], capture_output=True, text=True, timeout=30, env=env)
    if "no window face" in out.stderr:
        pytest.skip("built without Qt")


def test_a_failed_open_leaves_auto_play_nothing_to_play(sandbox, tmp_path):
    notes = tmp_path / "notes.txt"
    notes.write_text("x" * 5000)
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    port = sock.getsockname()[1]
    run = Orbitrax(sandbox, "--front-panel", "off", "--uptime-offset", "1000", "--open", str(notes),
                   "--auto-play", "on", "--play-port", f"udp://127.0.0.1:{port}")
    try:
        run.wait_for("orbitrax: started")
        run.wait_for("Please select a file.")
        sock.settimeout(2.0)
        with pytest.raises(socket.timeout):
            sock.recv(65536)
        assert run.stop() == 0
    finally:
        run.kill()
        sock.close()
    assert any("The File Size is too small to play." in l for l in run.lines), run.lines
    assert not any("Front Panel does not respond." in l for l in run.lines)


def test_window_without_a_display_is_refused_with_the_reason(window_face, sandbox):
    run = Orbitrax(sandbox, face="--window", env=NO_DISPLAY)
    try:
        rc = run.finish(timeout=30)
    finally:
        run.kill()
    assert rc == 2
    assert "orbitrax: --window: cannot open display :97" in run.lines
    assert not sandbox.state.exists()


def test_a_display_that_cannot_be_opened_falls_back_to_headless(window_face, sandbox):
    run = Orbitrax(sandbox, "--front-panel", "off", face=None, env=NO_DISPLAY)
    try:
        run.wait_for("orbitrax: started")
        assert run.stop() == 0
    finally:
        run.kill()
    assert "orbitrax: no window (cannot open display :97); running headless" in run.lines
    assert "orbitrax: stopped" in run.lines
    assert sandbox.state.exists()


@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGINT], ids=["SIGTERM", "SIGINT"])
@pytest.mark.parametrize("open_file,box", [(True, "The File Size is too small to play."),
                                           (False, "Please select a file.")],
                         ids=["box of the start-up", "box of the main loop"])
def test_a_signal_ends_the_window_face_in_order_whatever_box_is_open(window_face, sandbox, tmp_path, sig,
                                                                      open_file, box):
    # A failed open shows its box during the start-up; auto play without a file shows its box in the main loop.
    notes = tmp_path / "notes.txt"
    notes.write_text("x" * 5000)
    opened = ["--open", str(notes)] if open_file else []
    run = Orbitrax(sandbox, "--front-panel", "off", "--uptime-offset", "1000", *opened, "--auto-play", "on",
                   face="--window", env={"QT_QPA_PLATFORM": "offscreen", "ORBITRAX_TRACE": "1"})
    try:
        run.wait_for("box: " + box)
        time.sleep(0.2)  # the box is up
        assert run.stop(sig, timeout=10) == 0
    finally:
        run.kill()
    assert "orbitrax: stopped" in run.lines
    assert sandbox.state.exists()


def test_the_window_face_is_up_before_the_front_panel_search_ends(window_face, sandbox):
    run = Orbitrax(sandbox, face="--window", env={"QT_QPA_PLATFORM": "offscreen", "ORBITRAX_TRACE": "1"})
    try:
        # No panel: the search takes ten seconds, then its box comes. A signal meanwhile ends it at once.
        time.sleep(1.0)
        assert not any("box:" in l for l in run.lines)
        start = time.monotonic()
        assert run.stop(timeout=10) == 0
        assert time.monotonic() - start < 5
    finally:
        run.kill()
    assert not any("Front Panel does not respond." in l for l in run.lines)
    assert "orbitrax: stopped" in run.lines
    assert sandbox.state.exists()


def test_version_and_command_line_errors():
    def orbitrax(*args):
        return subprocess.run([BIN, *args], capture_output=True, text=True, timeout=30)

    out = orbitrax("--version")
    assert out.returncode == 0 and out.stdout.startswith("orbitrax ")
    cases = [
        (["--window", "--headless"], "--window and --headless cannot both be given"),
        (["--drive", "E=/no/such/folder"], "no such folder: /no/such/folder"),
        (["--front-panel", "maybe"], "--front-panel wants on or off"),
        (["--config"], "--config needs a value"),
    ]
    for args, error in cases:
        out = orbitrax(*args)
        assert out.returncode == 2, args
        assert error in out.stderr, out.stderr


def test_analyze_options_in_any_order_and_any_case(tmp_path):
    ts = tmp_path / "null.ts"
    ts.write_bytes((b"\x47\x1f\xff\x10" + b"\xff" * 184) * 100)
    out = subprocess.run([BIN, "--json", "--standard", "dvb", "--analyze", str(ts)], capture_output=True, text=True,
                         timeout=30)
    assert out.returncode == 0, out.stderr
    assert out.stdout.lstrip().startswith("{")
    out = subprocess.run([BIN, "--analyze", str(ts), "--standard"], capture_output=True, text=True, timeout=30)
    assert out.returncode != 0
    assert "--standard needs a value" in out.stderr
