"""Starting and stopping the orbitrax program in a sandbox of temporary folders."""

import os
import pathlib
import signal
import socket
import struct
import subprocess
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
BIN = os.environ.get("ORBITRAX_BIN", str(ROOT / "build" / "orbitrax" / "app" / "orbitrax"))

PANEL_TITLE = "Untitled - Dashlet"
WM_PANEL_LED = 0x0400 + 1


class FakePanel:
    """The front-panel program's end of the local link: receives the lamp messages."""

    def __init__(self, runtime: pathlib.Path):
        runtime.mkdir(parents=True, exist_ok=True)
        self.path = runtime / (PANEL_TITLE + ".link")
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.sock.bind(str(self.path))

    def messages(self, count, timeout=10.0):
        self.sock.settimeout(timeout)
        out = []
        for _ in range(count):
            data = self.sock.recv(64)
            out.append(struct.unpack("<IQq", data))
        return out

    def close(self):
        self.sock.close()
        self.path.unlink(missing_ok=True)


class Sandbox:
    def __init__(self, base: pathlib.Path):
        self.config = base / "config"
        self.runtime = base / "run"
        self.start = base / "start"
        self.drives = base / "drives"
        for d in (self.config, self.runtime, self.start, self.drives):
            d.mkdir(parents=True, exist_ok=True)

    @property
    def registry(self):
        return self.config / "Velmora" / "Orbitrax.ini"

    @property
    def state(self):
        return self.start / "ZarCurrent.set"

    def args(self):
        return ["--config", str(self.config), "--runtime", str(self.runtime),
                "--start-folder", str(self.start), "--drive-root", str(self.drives)]


class Orbitrax:
    """One running orbitrax; its output lines are collected as they come."""

    def __init__(self, sandbox: Sandbox, *extra, face="--headless", env=None):
        run_env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        run_env.update(env or {})
        faces = [face] if face else []  # None: the program picks its face itself
        self.proc = subprocess.Popen([BIN, *faces, *sandbox.args(), *extra], stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, env=run_env)
        self.lines = []
        self._cv = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.proc.stdout:
            with self._cv:
                self.lines.append(line.rstrip("\n"))
                self._cv.notify_all()
        with self._cv:
            self._cv.notify_all()

    def wait_for(self, text, timeout=30.0):
        deadline = time.monotonic() + timeout
        with self._cv:
            while not any(text in l for l in self.lines):
                left = deadline - time.monotonic()
                if left <= 0 or (self.proc.poll() is not None and not self._reader.is_alive()):
                    raise AssertionError(f"no line with {text!r}; output so far: {self.lines}")
                self._cv.wait(min(left, 0.2))

    def stop(self, sig=signal.SIGTERM, timeout=30.0):
        self.proc.send_signal(sig)
        return self.finish(timeout)

    def finish(self, timeout=30.0):
        rc = self.proc.wait(timeout=timeout)
        self._reader.join(timeout=5)
        return rc

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
