"""The instrument's dialogs in the real window on a real X server (Xvfb), worked with the keyboard through
XTest (xdotool) as at the instrument: the Clock dialog from the Play menu with a rate typed on the ten-key
pad that Space opens, the Communication dialog moving the remote-control socket to another port, the
timer starting playback to UDP at its time, and the Record mode's Target dialog. What the dialogs applied is
read back from the running program (SCPI on its socket, the UDP output). Screenshots of each dialog go to
build/screenshots/ for people to look at. Headless, the same commands only log that there is no dialog."""

import datetime
import shutil
import socket
import time

import pytest

from orbitrax_process import Orbitrax
from test_dashlet_frontpanel import xvfb  # noqa: F401
from test_play_udp import make_ts
from program_input import TestInput
from test_remote_pyvisa import free_port, write_port
from test_window_keys import focus, received, screenshot, udp_receiver, xdo

pytestmark = pytest.mark.skipif(not all(shutil.which(t) for t in ("ffmpeg", "Xvfb", "xdotool")),
                                reason="needs ffmpeg, Xvfb and xdotool")


def scpi(port, message):
    """One query on the instrument's socket; its response line."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(message.encode() + b"\n")
        data = b""
        while not data.endswith(b"\n"):
            chunk = s.recv(1024)
            if not chunk:
                break
            data += chunk
        return data.decode().strip()


def wait_for_window(display, title, timeout=10):
    """The X window id of the visible window titled exactly `title`."""
    return xdo(display, "search", "--sync", "--onlyvisible", "--name", f"^{title}$", timeout=timeout).split()[0]


def gone(display, title, timeout=10):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = xdo_quiet(display, "search", "--onlyvisible", "--name", f"^{title}$")
        if not found.strip():
            return True
        time.sleep(0.1)
    return False


def xdo_quiet(display, *args):
    try:
        return xdo(display, *args, timeout=5)
    except Exception:  # xdotool exits 1 when nothing matched
        return ""


@pytest.fixture
def window(sandbox, xvfb, tmp_path):  # noqa: F811
    """orbitrax --window with a file open, its socket on a free port and its play output on UDP."""
    ts = tmp_path / "clip.ts"
    make_ts(ts)
    sock, udp = udp_receiver()
    port = free_port()
    write_port(sandbox, port)
    run = Orbitrax(sandbox, "--uptime-offset", "1000", "--front-panel", "off", "--remote-bind", "127.0.0.1",
                   "--open", str(ts), "--play-port", f"udp://127.0.0.1:{udp}", face="--window",
                   env={"DISPLAY": xvfb})
    try:
        main = xdo(xvfb, "search", "--sync", "--onlyvisible", "--name", "Orbitrax").split()[0]
        run.wait_for("orbitrax: started")
        focus(xvfb, main)
        yield run, main, port, sock
    finally:
        assert run.stop() == 0, run.lines
        sock.close()


def test_the_clock_dialog_takes_a_rate_typed_on_the_pad_and_the_instrument_plays_at_it(window, xvfb):  # noqa: F811
    run, main, port, sock = window
    assert scpi(port, ":PLAY:CLOC:RATE:RATI?") == "1,1"  # the file's 27 Mbit/s

    xdo(xvfb, "key", "alt+p")  # the Play menu
    time.sleep(0.3)
    xdo(xvfb, "key", "c")  # "&Clock..."
    wait_for_window(xvfb, "Clock")
    time.sleep(0.3)
    screenshot(xvfb, "window_dialog_clock.png")
    xdo(xvfb, "key", "Tab", "Tab")  # numerator, denominator, then the rate field
    xdo(xvfb, "key", "space")  # the numeric edit opens the ten-key pad
    wait_for_window(xvfb, "10 Key Pad")
    xdo(xvfb, "key", "1", "3", "period", "5")
    time.sleep(0.3)
    screenshot(xvfb, "window_dialog_ten_key_pad.png")
    xdo(xvfb, "key", "Return")  # ENT
    assert gone(xvfb, "10 Key Pad")
    xdo(xvfb, "key", "Tab")  # leaving the rate field turns it into a ratio
    time.sleep(0.3)
    screenshot(xvfb, "window_dialog_clock_rate_typed.png")
    xdo(xvfb, "key", "Return")  # OK
    assert gone(xvfb, "Clock")

    assert scpi(port, ":PLAY:CLOC:RATE:RATI?") == "1,2"  # 27 x 1 / 2 = 13.5 Mbit/s
    time.sleep(0.3)
    screenshot(xvfb, "window_rate_applied.png")  # the rate pane reads 13.500000Mbps

    # Played at the new rate: a second's worth of output is about 13.5 Mbit (not 27).
    xdo(xvfb, "key", "F9")
    first = received(sock, 1.0)
    assert first, run.lines
    data = received(sock, 2.0)
    xdo(xvfb, "key", "F11")
    mbps = len(data) * 8 / 2.0 / 1e6
    assert 9.0 < mbps < 17.0, mbps


def test_the_communication_dialog_moves_the_running_remote_socket(window, xvfb):  # noqa: F811
    run, main, port, sock = window
    new_port = free_port()
    xdo(xvfb, "key", "alt+v")  # the View menu
    time.sleep(0.3)
    xdo(xvfb, "key", "c")  # "&Communication..."
    wait_for_window(xvfb, "Communication")
    xdo(xvfb, "key", "ctrl+a", *list(str(new_port)))
    time.sleep(0.3)
    screenshot(xvfb, "window_dialog_communication.png")
    xdo(xvfb, "key", "Return")
    assert gone(xvfb, "Communication")
    # The remote-control subsystem is started again on the new port.
    end = time.monotonic() + 10
    while True:
        try:
            assert scpi(new_port, "*IDN?").startswith("VELMORA, ZR5000")
            break
        except OSError:
            if time.monotonic() > end:
                raise
            time.sleep(0.2)
    with pytest.raises(OSError):
        socket.create_connection(("127.0.0.1", port), timeout=2).close()


def test_the_timer_starts_playback_at_its_time(window, xvfb):  # noqa: F811
    run, main, port, sock = window
    start = datetime.datetime.now() + datetime.timedelta(seconds=5)
    if start.date() != datetime.date.today():
        pytest.skip("too close to midnight for a start time of today")
    xdo(xvfb, "key", "alt+p")
    time.sleep(0.3)
    xdo(xvfb, "key", "t")  # "&Timer Play..."
    wait_for_window(xvfb, "Timer Play/Record")
    xdo(xvfb, "key", "Tab", "Tab", "Tab")  # through the date's day, month and year to the time's hours
    xdo(xvfb, "type", "--delay", "80", start.strftime("%H%M%S"))
    time.sleep(0.3)
    screenshot(xvfb, "window_dialog_timer.png")
    xdo(xvfb, "key", "Return")
    time.sleep(0.8)  # the waiting dialog, under the same caption
    screenshot(xvfb, "window_dialog_timer_waiting.png")
    assert received(sock, 0.5) == b""  # nothing before its time
    assert datetime.datetime.now() < start
    sock.settimeout(15)
    first = sock.recv(65536)  # playback has started
    assert datetime.datetime.now() >= start - datetime.timedelta(seconds=1)
    assert first[0] == 0x47
    assert gone(xvfb, "Timer Play/Record")
    xdo(xvfb, "key", "F11")


def test_the_target_dialog_in_record_mode(window, xvfb):  # noqa: F811
    run, main, port, sock = window
    xdo(xvfb, "key", "F10")  # Record mode
    time.sleep(1.0)
    xdo(xvfb, "key", "alt+r")  # the Record menu
    time.sleep(0.3)
    xdo(xvfb, "key", "t")  # "&Target..." (after a wait for the input rate)
    wait_for_window(xvfb, "Target")
    time.sleep(0.3)
    screenshot(xvfb, "window_dialog_target.png")
    xdo(xvfb, "key", "Escape")
    assert gone(xvfb, "Target")
    assert scpi(port, ":SYST:MODE?") == "REC"


def test_headless_a_dialog_command_logs_that_the_dialog_is_not_there(sandbox, tmp_path):
    port = free_port()
    write_port(sandbox, port)
    keys = TestInput(str(tmp_path / "keys.in"))
    run = Orbitrax(sandbox, "--uptime-offset", "1000", "--front-panel", "off", "--remote-bind", "127.0.0.1",
                   "--test-input", keys.path)
    try:
        run.wait_for("orbitrax: started")
        keys.open()
        keys.send("key 32779", "key 32874")  # "&Clock...", "&Communication..."
        run.wait_for('orbitrax: "Communication" dialog: not available headless')
        assert 'orbitrax: "Clock" dialog: not available headless' in run.lines
        assert scpi(port, ":PLAY:CLOC:RATE:RATI?") == "1,1"  # nothing changed
    finally:
        keys.close()
        assert run.stop() == 0
