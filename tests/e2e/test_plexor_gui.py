"""plexor's windows under Xvfb, driven with keys sent through XTest (xdotool): the welcome window, a
configuration's tree and the TS editor, each saved as a screenshot under build/screenshots/."""

import os
import pathlib
import shutil
import subprocess
import time

import pytest

from test_plexor_support import PLEXOR, ROOT, mixed_configuration

SHOTS = ROOT / "build" / "screenshots"


@pytest.fixture
def display():
    for tool in ("Xvfb", "xdotool", "ffmpeg"):
        if not shutil.which(tool):
            pytest.fail(f"{tool} not found (scripts/setup installs it)")
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    yield ":" + number.decode().strip()
    xvfb.terminate()
    xvfb.wait(timeout=10)


class Plexor:
    def __init__(self, display, config, *args):
        self.env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=str(config), QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.proc = subprocess.Popen([PLEXOR, *map(str, args)], env=self.env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def xdotool(self, *args):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        assert r.returncode == 0, r.stderr
        return r.stdout

    def window(self, name):
        """The newest visible window titled `name`, waited for, with the keyboard focus."""
        deadline = time.time() + 20
        while time.time() < deadline:
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=self.env,
                               capture_output=True, text=True)
            ids = r.stdout.split()
            if ids:
                wid = ids[-1]
                self.xdotool("windowfocus", "--sync", wid)
                time.sleep(0.3)  # let it paint
                return wid
            time.sleep(0.1)
        pytest.fail(f"no window {name!r}: {self.proc.poll()}")

    def keys(self, *keys):
        for k in keys:
            self.xdotool("key", "--delay", "50", k)
            time.sleep(0.15)

    def screenshot(self, wid, name):
        geo = dict(line.split("=") for line in self.xdotool("getwindowgeometry", "--shell", wid).split())
        SHOTS.mkdir(parents=True, exist_ok=True)
        path = SHOTS / name
        r = subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                            f"{geo['WIDTH']}x{geo['HEIGHT']}", "-i", f"{self.env['DISPLAY']}+{geo['X']},{geo['Y']}",
                            "-frames:v", "1", str(path)], capture_output=True, text=True, timeout=30)
        assert r.returncode == 0, r.stderr
        assert path.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
        return path

    def wait(self):
        try:
            return self.proc.wait(timeout=20)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()


def test_welcome_tree_and_ts_editor(display, tmp_path):
    config = tmp_path / "config"
    cfg, _ = mixed_configuration(tmp_path, 6)

    # First start: the welcome window; "Don't display this window again", then OK makes a document.
    p = Plexor(display, config)
    welcome = p.window("Welcome to Plexor Application")
    p.screenshot(welcome, "plexor-welcome.png")
    p.keys("Tab", "space", "Return")  # from the first choice to the check box; OK is the default
    p.window(r"^Plexor - \[Plexor1\]$")
    p.keys("alt+f", "x")
    assert p.wait() == 0
    ini = (config / "Brenvale" / "Plexor.ini").read_text()
    assert "ShowWelcome=0" in ini and "DefaultTsId=65534" in ini

    # Second start with a configuration: no welcome window, the tree of its TS; Enter on a TS opens
    # its editor.
    p = Plexor(display, config, cfg)
    main = p.window(r"^Plexor - \[mixed.cfg\]$")
    p.screenshot(main, "plexor-configuration-tree.png")
    p.keys("Down", "Down", "Return")
    editor = p.window("Edit TS Information")
    p.screenshot(editor, "plexor-edit-ts.png")
    p.keys("Escape")
    p.window(r"^Plexor - \[mixed.cfg\]$")
    p.keys("alt+f", "x")
    assert p.wait() == 0
    assert f"File1={cfg}" in (config / "Brenvale" / "Plexor.ini").read_text()
