"""The instrument's window end to end on a real X server (Xvfb): it is on the screen at once, F9 sent
through XTest (xdotool) plays an ffmpeg-made file to a UDP port on 127.0.0.1 and F11 stops it, a menu
and the file selector open from the keyboard, F10 switches to Record mode; and the front-panel program's
injected F9 plays as well.
Screenshots of the window go to build/screenshots/ for people to look at."""

import os
import pathlib
import shutil
import socket
import subprocess
import time

import pytest

from orbitrax_process import ROOT, Orbitrax
from test_dashlet_frontpanel import PLAY_KEY_DOWN_UP, PLAY_LAMP_ON, sim, start_dashlet, xvfb  # noqa: F401
from test_play_udp import make_ts

SHOTS = ROOT / "build" / "screenshots"

pytestmark = pytest.mark.skipif(not all(shutil.which(t) for t in ("ffmpeg", "Xvfb", "xdotool")),
                                reason="needs ffmpeg, Xvfb and xdotool")


def xdo(display, *args, timeout=20):
    return subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": display}, capture_output=True,
                          text=True, timeout=timeout, check=True).stdout


def screenshot(display, name):
    """The whole 640 x 480 screen, which the window fills, as a PNG."""
    SHOTS.mkdir(parents=True, exist_ok=True)
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size", "640x480",
                    "-i", f"{display}+0,0", "-frames:v", "1", str(SHOTS / name)], check=True, timeout=30)
    assert (SHOTS / name).stat().st_size > 0


def udp_receiver():
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8 << 20)
    sock.bind(("127.0.0.1", 0))
    return sock, sock.getsockname()[1]


def received(sock, seconds):
    """Bytes that arrive within `seconds`."""
    data = bytearray()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        sock.settimeout(max(0.01, end - time.monotonic()))
        try:
            data += sock.recv(65536)
        except socket.timeout:
            break
    return bytes(data)


def pids(data):
    return [((data[i + 1] & 0x1F) << 8) | data[i + 2] for i in range(0, len(data), 188)]


def start_window(sandbox, display, *extra):
    """orbitrax --window; returns the run, its X window id, and the seconds until the window was mapped."""
    started = time.monotonic()
    run = Orbitrax(sandbox, "--uptime-offset", "1000", *extra, face="--window", env={"DISPLAY": display})
    window = xdo(display, "search", "--sync", "--onlyvisible", "--name", "Orbitrax").split()[0]
    visible_after = time.monotonic() - started
    return run, window, visible_after


def focus(display, window):
    xdo(display, "windowfocus", "--sync", window)


def test_f9_plays_the_file_to_udp_and_f11_stops_it(sandbox, xvfb, tmp_path):  # noqa: F811
    ts = tmp_path / "clip.ts"
    make_ts(ts)
    sock, port = udp_receiver()
    run, window, visible_after = start_window(sandbox, xvfb, "--front-panel", "off", "--open", str(ts),
                                              "--play-port", f"udp://127.0.0.1:{port}")
    print(f"window visible {visible_after:.3f} s after the start")
    try:
        run.wait_for("orbitrax: started")
        focus(xvfb, window)
        time.sleep(0.3)  # the tree is drawn
        screenshot(xvfb, "window_play_file_open.png")
        assert received(sock, 0.5) == b""  # nothing plays before F9

        xdo(xvfb, "key", "F9")
        data = received(sock, 1.5)
        screenshot(xvfb, "window_playing.png")  # the run-status bar
        data += received(sock, 1.5)
        assert len(data) > 100 * 188 and data[0] == 0x47 and len(data) % 188 == 0
        # The file's packets in the file's order (their PCRs restamped, so the PIDs are compared).
        assert pids(data[:188 * 50]) == pids(ts.read_bytes()[:188 * 50])

        xdo(xvfb, "key", "F11")
        time.sleep(0.5)
        received(sock, 0.3)  # what was on its way
        assert received(sock, 1.0) == b""  # stopped

        # The File menu from the keyboard, then the file selector from its "&Open..." item.
        xdo(xvfb, "key", "alt+f")
        time.sleep(0.5)
        screenshot(xvfb, "window_menu_file_open.png")
        xdo(xvfb, "key", "o")
        time.sleep(1.0)
        screenshot(xvfb, "window_file_selector.png")
        xdo(xvfb, "key", "Escape")
        time.sleep(0.3)

        # F10 in Play mode, not playing: Record mode, with its own menu and an empty tree.
        xdo(xvfb, "key", "F10")
        time.sleep(1.0)
        screenshot(xvfb, "window_record_mode.png")
    finally:
        assert run.stop() == 0
        sock.close()


def test_the_front_panels_play_key_plays_in_the_window(sim, sandbox, xvfb, tmp_path):  # noqa: F811
    ts = tmp_path / "clip.ts"
    make_ts(ts)
    sock, port = udp_receiver()
    env = {**os.environ, "DISPLAY": xvfb}
    dashlet = start_dashlet(sim, sandbox.runtime, tmp_path / "dashlet-config", "--trace", env=env)
    run = None
    try:
        dashlet.wait_for("dashlet: keys are injected into the X display")
        # The panel is reset and configured before orbitrax starts, so that the two do not race.
        dashlet.wait_for("10.FrontPanelReset(): configuration status byte: 0x0")
        run, window, _ = start_window(sandbox, xvfb, "--open", str(ts), "--play-port", f"udp://127.0.0.1:{port}")
        run.wait_for("orbitrax: started")
        focus(xvfb, window)
        sim.send(PLAY_KEY_DOWN_UP)  # the panel's Play key: dashlet injects F9 into the focused window
        data = received(sock, 5.0)
        assert len(data) > 100 * 188 and data[0] == 0x47, (run.lines, dashlet.lines)
        sim.wait_for(PLAY_LAMP_ON)  # and orbitrax lit the panel's play lamp through dashlet
        assert run.stop() == 0
        assert dashlet.stop() == 0
    finally:
        if run:
            run.kill()
        dashlet.kill()
        sock.close()
