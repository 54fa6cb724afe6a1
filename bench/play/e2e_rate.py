#!/usr/bin/env python3
"""The real program's output rate end to end: `orbitrax --headless` plays an ffmpeg-made TS (auto play)
to udp://127.0.0.1; this process timestamps every datagram (kernel receive time) over a timed window and
fits arrival time against bytes received by least squares. Prints the fitted rate's deviation from the
programmed rate (27 Mbit/s, the default) in ppm, and the byte count of the window against the rate.
Usage: e2e_rate.py [seconds, default 10]   (ORBITRAX_BIN: the program, default build/orbitrax/app/orbitrax)"""

import os
import pathlib
import socket
import struct
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
BIN = os.environ.get("ORBITRAX_BIN", str(ROOT / "build" / "orbitrax" / "app" / "orbitrax"))
RATE = 27_000_000
SO_TIMESTAMPNS = getattr(socket, "SO_TIMESTAMPNS", 35)


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 10.0
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        ts = tmp / "clip.ts"
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                        "-t", "2", "-c:v", "mpeg2video", "-f", "mpegts", "-muxrate", "27000000", str(ts)], check=True)
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16 << 20)
        sock.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
        sock.bind(("127.0.0.1", 0))
        port = sock.getsockname()[1]
        dirs = {d: tmp / d for d in ("config", "run", "start", "drives")}
        for d in dirs.values():
            d.mkdir()
        proc = subprocess.Popen([BIN, "--headless", "--config", str(dirs["config"]), "--runtime", str(dirs["run"]),
                                 "--start-folder", str(dirs["start"]), "--drive-root", str(dirs["drives"]),
                                 "--uptime-offset", "1000", "--open", str(ts), "--auto-play", "on",
                                 "--play-port", f"udp://127.0.0.1:{port}"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            sock.settimeout(30)
            xs, ys = [], []
            received = 0
            first = None
            while True:
                data, anc, _, _ = sock.recvmsg(65536, 64)
                t = None
                for level, kind, raw in anc:
                    if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS:
                        sec, nsec = struct.unpack("qq", raw[:16])
                        t = sec + nsec * 1e-9
                if t is None:
                    t = time.time()
                if first is None:
                    first = t
                if t - first > seconds:
                    break
                xs.append(received)
                ys.append(t - first)
                received += len(data)
        finally:
            proc.terminate()
            proc.wait(timeout=30)
    n = len(xs)
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    slope = sxy / sxx  # seconds per byte
    fitted = 8 / slope
    window = ys[-1]
    expected = RATE / 8 * window
    print(f"datagrams {n}, window {window:.3f} s, bytes {xs[-1]} (rate x window {expected:.0f}, "
          f"{(xs[-1] / expected - 1) * 1e6:+.1f} ppm)")
    print(f"fitted rate {fitted:.3f} bit/s, deviation {(fitted / RATE - 1) * 1e6:+.2f} ppm from 27 Mbit/s")


if __name__ == "__main__":
    main()
