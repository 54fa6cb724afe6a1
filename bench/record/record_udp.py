#!/usr/bin/env python3
"""Recording from UDP on loopback: orbitrax (headless, Record mode, a capture by size) against multicat
(`multicat -u @127.0.0.1:P out.ts`), alternating in the same run, each fed for the same time by the same
sender at 100 and 250 Mbit/s. Every TS packet the sender makes carries its number, so the recording shows
each lost or reordered packet. Printed per run: bytes lost, packets out of order, and the recorder's CPU
time over the recording as a share of one core; then orbitrax's CPU relative to multicat's.

    bench/record/record_udp.py [--seconds 30] [--rates 100,250]

Needs a built orbitrax (build/orbitrax/app/orbitrax) and multicat (Debian package "multicat")."""

import argparse
import os
import pathlib
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
BIN = os.environ.get("ORBITRAX_BIN", str(ROOT / "build" / "orbitrax" / "app" / "orbitrax"))
TICKS = os.sysconf("SC_CLK_TCK")
PACKETS_PER_DATAGRAM = 7
KEY_RECORD, KEY_RECORD_MODE = 32813, 32775


def packet(number):
    # PID 0x100, payload only; the number in bytes 4..11, the rest fixed.
    head = struct.pack(">BHBQ", 0x47, 0x0100, 0x10 | (number & 0xF), number)
    return head + b"\xA5" * (188 - len(head))


class Sender(threading.Thread):
    """Sends numbered packets to 127.0.0.1:port at `mbps` until stopped."""

    def __init__(self, port, mbps):
        super().__init__(daemon=True)
        self.port, self.mbps = port, mbps
        self.stop = threading.Event()
        self.sent = 0

    def run(self):
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4 << 20)
        per_second = self.mbps * 1e6 / 8 / (188 * PACKETS_PER_DATAGRAM)
        start = time.perf_counter()
        n = 0
        while not self.stop.is_set():
            due = int((time.perf_counter() - start) * per_second)
            while n < due:
                first = n * PACKETS_PER_DATAGRAM
                data = b"".join(packet(first + k) for k in range(PACKETS_PER_DATAGRAM))
                try:
                    sock.sendto(data, ("127.0.0.1", self.port))
                except BlockingIOError:
                    pass
                n += 1
            time.sleep(0.0005)
        self.sent = n * PACKETS_PER_DATAGRAM
        sock.close()


def analyse(path):
    """(packets, lost packets, packets out of order) of a recording of numbered packets."""
    data = pathlib.Path(path).read_bytes()
    start = data.find(b"\x47")
    while start >= 0 and start + 188 < len(data) and data[start + 188] != 0x47:
        start = data.find(b"\x47", start + 1)
    numbers = [struct.unpack_from(">Q", data, at + 4)[0] for at in range(start, len(data) - 187, 188)]
    if not numbers:
        return 0, 0, 0
    lost = reordered = 0
    expect = numbers[0]
    for number in numbers:
        if number < expect:
            reordered += 1
            continue
        lost += number - expect
        expect = number + 1
    return len(numbers), lost, reordered


def cpu_seconds(pid):
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def free_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def run_multicat(work, mbps, seconds):
    port = free_port()
    out = work / "multicat.ts"
    proc = subprocess.Popen(["multicat", "-u", f"@127.0.0.1:{port}", str(out)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    sender = Sender(port, mbps)
    sender.start()
    time.sleep(1.0)
    cpu0, t0 = cpu_seconds(proc.pid), time.monotonic()
    time.sleep(seconds)
    cpu1, t1 = cpu_seconds(proc.pid), time.monotonic()
    proc.send_signal(signal.SIGTERM)
    proc.wait(timeout=10)
    sender.stop.set()
    sender.join()
    return analyse(out), (cpu1 - cpu0) / (t1 - t0)


def run_orbitrax(work, mbps, seconds):
    port = free_port()
    box = work / "orbitrax"
    for d in ("config", "run", "start", "drives/e"):
        (box / d).mkdir(parents=True, exist_ok=True)
    fifo = work / "orbitrax.in"
    os.mkfifo(fifo)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    proc = subprocess.Popen([BIN, "--headless", "--config", str(box / "config"), "--runtime", str(box / "run"),
                             "--start-folder", str(box / "start"), "--drive-root", str(box / "drives"),
                             "--front-panel", "off", "--uptime-offset", "1000",
                             "--record-port", f"udp://127.0.0.1:{port}", "--test-input", str(fifo)],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
    lines = []
    reader = threading.Thread(target=lambda: [lines.append(l) for l in proc.stdout], daemon=True)
    reader.start()
    while not any("started" in l for l in lines):
        if proc.poll() is not None:
            sys.exit("orbitrax did not start: " + "".join(lines))
        time.sleep(0.05)
    fd = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
    size_mb = int(mbps * 1e6 * seconds / 8 / (1 << 20)) + 1
    os.write(fd, f"size {size_mb}\ntrigger 0\nkey {KEY_RECORD_MODE}\n".encode())
    sender = Sender(port, mbps)
    sender.start()
    time.sleep(4.5)  # the status timer measures the input (every 2 s); the Record key needs a rate
    cpu0, t0 = cpu_seconds(proc.pid), time.monotonic()
    os.write(fd, f"key {KEY_RECORD}\n".encode())
    deadline = time.monotonic() + seconds * 3 + 30
    while not any("record lamp dark" in l for l in lines):
        if time.monotonic() > deadline or proc.poll() is not None:
            sys.exit("orbitrax did not finish its capture: " + "".join(lines[-20:]))
        time.sleep(0.05)
    cpu1, t1 = cpu_seconds(proc.pid), time.monotonic()
    sender.stop.set()
    sender.join()
    proc.send_signal(signal.SIGTERM)
    proc.wait(timeout=30)
    os.close(fd)
    captures = sorted((box / "drives" / "e").glob("*.trp"))
    result = analyse(captures[0]) if captures else (0, 0, 0)
    return result, (cpu1 - cpu0) / (t1 - t0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--rates", default="100,250")
    args = parser.parse_args()
    if not shutil.which("multicat"):
        sys.exit("multicat is not installed (Debian package multicat)")
    for mbps in (float(r) for r in args.rates.split(",")):
        results = {}
        for name, run in (("orbitrax", run_orbitrax), ("multicat", run_multicat)):
            with tempfile.TemporaryDirectory() as tmp:
                (packets, lost, reordered), cpu = run(pathlib.Path(tmp), mbps, args.seconds)
            results[name] = cpu
            print(f"{mbps:6.0f} Mbit/s {name:9s}: {packets} packets recorded, {lost * 188} bytes lost, "
                  f"{reordered} packets out of order, CPU {cpu * 100:.1f} % of a core", flush=True)
        if results["multicat"] > 0:
            print(f"{mbps:6.0f} Mbit/s orbitrax CPU / multicat CPU = {results['orbitrax'] / results['multicat']:.2f}",
                  flush=True)


if __name__ == "__main__":
    main()
