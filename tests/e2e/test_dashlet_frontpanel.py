"""dashlet end to end: the real program on the panel simulator's pseudo-terminal, the lamp messages that
orbitrax posts over the local link, and the panel's keys as X keystrokes in the window that has the focus
(under Xvfb, read back by xev)."""

import os
import pathlib
import shutil
import socket
import struct
import subprocess
import threading
import time

import pytest

from orbitrax_process import PANEL_TITLE, ROOT, WM_PANEL_LED, Orbitrax

DASHLET = os.environ.get("DASHLET_BIN", str(ROOT / "build" / "dashlet" / "dashlet"))
PANELSIM = os.environ.get("PANELSIM_BIN", str(ROOT / "build" / "tests" / "dashlet" / "dashlet-panelsim"))
FRONT_PANEL_MISSING = "Front Panel does not respond."

# The panel's wire bytes: key codes, and the lamp commands the program writes (command, lamp number).
PLAY_KEY_DOWN_UP = "C0 03 C1 03"
PLAY_LAMP_ON, PLAY_LAMP_OFF, RECORD_LAMP_OFF = "lamp 20 08", "lamp 21 08", "lamp 21 07"


def occurrences(run, text):
    """How many output lines of a program hold the text."""
    return sum(text in l for l in list(run.lines))


class Program(Orbitrax):
    """Any program whose output lines are collected the way Orbitrax collects its own."""

    def __init__(self, cmd, env=None, stdin=None):  # pylint: disable=super-init-not-called
        self.proc = subprocess.Popen(cmd, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True, env=env)
        self.lines = []
        self._cv = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def count(self, text):
        with self._cv:
            return occurrences(self, text)

    def wait_count(self, text, n, timeout=10.0):
        deadline = time.monotonic() + timeout
        with self._cv:
            while occurrences(self, text) < n and time.monotonic() < deadline:
                self._cv.wait(0.2)
        return self.count(text)


class PanelSim(Program):
    """The panel simulator: its device, what the host did to it, and key codes sent on request."""

    def __init__(self, *options):
        super().__init__([PANELSIM, *options], stdin=subprocess.PIPE)
        self.wait_for("device ")
        self.device = next(l for l in self.lines if l.startswith("device ")).split(" ", 1)[1]

    def send(self, codes):
        self.proc.stdin.write(f"send {codes}\n")
        self.proc.stdin.flush()

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.flush()
            self.finish(timeout=10)


def env_without_display(**extra):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(extra)
    return env


def start_dashlet(sim, runtime, config, *extra, env=None):
    return Program([DASHLET, "--port", sim.device, "--runtime", str(runtime), "--config", str(config), *extra],
                   env=env if env is not None else env_without_display())


def post_lamp(runtime, lamp, state):
    """The datagram orbitrax posts: message, wParam, lParam, little-endian."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as s:
        s.connect(str(runtime / (PANEL_TITLE + ".link")))
        s.send(struct.pack("<IQq", WM_PANEL_LED, lamp, state))


@pytest.fixture
def sim():
    for binary in (DASHLET, PANELSIM):
        if not pathlib.Path(binary).exists():
            pytest.fail(f"{binary} not built")
    s = PanelSim()
    yield s
    s.close()
    s.kill()


def test_dashlet_resets_the_panel_drives_its_lamps_logs_its_keys_and_stays_single(sim, tmp_path):
    runtime, config = tmp_path / "run", tmp_path / "config"
    dashlet = start_dashlet(sim, runtime, config, "--trace")
    try:
        dashlet.wait_for(f"dashlet: started on {sim.device}")
        assert [l for l in sim.lines if l.startswith(("probe", "config"))] == [
            "probe a5", "probe 4b", "probe 96", "probe 2d", "config 01 00 00 3a 19 21"]
        dashlet.wait_for("10.FrontPanelReset(): configuration status byte: 0x0")

        post_lamp(runtime, 0, 1)
        sim.wait_for(PLAY_LAMP_ON)
        post_lamp(runtime, 1, 2)  # blinking: dark at once, then lit on the next tick
        sim.wait_for("lamp 20 07")

        sim.send(PLAY_KEY_DOWN_UP)
        dashlet.wait_for("dashlet: key F9 release (not injected)")
        assert dashlet.count("dashlet: key F9 press (not injected)") == 1

        second = start_dashlet(sim, runtime, config)
        assert second.finish(timeout=10) == 1
        assert "dashlet: Dashlet: Program already exists." in second.lines
        assert sim.count("probe a5") == 1  # the second copy never touched the port

        post_lamp(runtime, 1, 0)  # the first one still has its window
        sim.wait_for(RECORD_LAMP_OFF)
        assert dashlet.stop() == 0
    finally:
        dashlet.kill()
    assert "dashlet: stopped" in dashlet.lines
    assert f"Port={sim.device}" in (config / "Brenvale" / "Dashlet.ini").read_text()


def test_orbitrax_finds_a_running_dashlet_and_its_play_lamp_reaches_the_panel(sim, sandbox, tmp_path):
    from test_play_udp import make_ts  # pylint: disable=import-outside-toplevel
    if not shutil.which("ffmpeg"):
        pytest.skip("needs ffmpeg")
    ts = tmp_path / "clip.ts"
    make_ts(ts)
    dashlet = start_dashlet(sim, sandbox.runtime, tmp_path / "dashlet-config")
    try:
        dashlet.wait_for("dashlet: started")
        run = Orbitrax(sandbox, "--uptime-offset", "1000", "--open", str(ts), "--auto-play", "on")
        try:
            run.wait_for("play lamp lit")
            sim.wait_for(PLAY_LAMP_ON)
        finally:
            assert run.stop() == 0
        sim.wait_count("lamp ", 4)
        assert [l for l in sim.lines if l.startswith("lamp ")] == [
            PLAY_LAMP_OFF, RECORD_LAMP_OFF,  # both dark when orbitrax found the panel program
            PLAY_LAMP_ON,                    # auto play
            PLAY_LAMP_OFF]                   # orbitrax's exit while playing
        assert occurrences(run, FRONT_PANEL_MISSING) == 0
        assert dashlet.stop() == 0
    finally:
        dashlet.kill()


def test_orbitrax_without_dashlet_says_the_front_panel_does_not_respond_once(sandbox):
    run = Orbitrax(sandbox)
    try:
        run.wait_for("orbitrax: started", timeout=60)  # after ten tries a second apart
        time.sleep(1.5)
        assert run.stop() == 0
    finally:
        run.kill()
    assert occurrences(run, FRONT_PANEL_MISSING) == 1


@pytest.fixture
def xvfb(tmp_path):
    for tool in ("Xvfb", "xev", "xdotool", "stdbuf"):
        if not shutil.which(tool):
            pytest.skip(f"needs {tool}")
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                              pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    assert number, "Xvfb did not start"
    yield f":{number}"
    server.terminate()
    server.wait(timeout=10)


def test_the_play_key_becomes_f9_in_the_window_that_has_the_focus(sim, xvfb, tmp_path):
    env = env_without_display(DISPLAY=xvfb, XDG_RUNTIME_DIR=str(tmp_path / "xdg"))
    (tmp_path / "xdg").mkdir(mode=0o700)
    # The window with the focus: xev, which prints every key event it receives.
    xev = Program(["stdbuf", "-oL", "xev", "-event", "keyboard"], env=env)
    dashlet = None
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--name", "^Event Tester$"], env=env,
                               capture_output=True, text=True, timeout=20, check=True)
        window = found.stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True, timeout=20)

        # With a display dashlet shows its tray face; Xvfb has no notification area, so it runs on without.
        dashlet = start_dashlet(sim, tmp_path / "run", tmp_path / "config", env=env)
        dashlet.wait_for("dashlet: keys are injected into the X display")
        dashlet.wait_for("dashlet: no notification area: running without the tray icon")
        sim.send(PLAY_KEY_DOWN_UP)
        # xev prints an event's keysym on the line after its header: wait for the release's keysym line.
        deadline = time.monotonic() + 30
        while sum("keysym" in l for l in xev.lines) < 2 and time.monotonic() < deadline:
            time.sleep(0.05)
        keys = [l for l in xev.lines if "keysym" in l]
        assert len(keys) == 2 and all("(keysym 0xffc6, F9)" in l for l in keys), xev.lines
        presses = [l.split(",")[0] for l in xev.lines if l.startswith(("KeyPress", "KeyRelease"))]
        assert presses == ["KeyPress event", "KeyRelease event"]
        assert dashlet.stop() == 0
    finally:
        if dashlet:
            dashlet.kill()
        xev.kill()
