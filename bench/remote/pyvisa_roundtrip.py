#!/usr/bin/env python3
"""Query round trips as a test system's script makes them: PyVISA (pyvisa-py) on
TCPIP::127.0.0.1::PORT::SOCKET against the real program (`orbitrax --headless` on the simulated board),
one query at a time, p50/p99 latency and queries per second for *IDN?, :SYST:ERR? and the rate query
(a rate set is left out here: on the board it reprograms the synthesisers and waits for them to settle,
which is milliseconds by design; remote_bench measures the set without a board). Beside them, in the same run, the same PyVISA client against a bare TCP echo of one line
(TCP_NODELAY), which is what the client alone costs.

Usage: pyvisa_roundtrip.py [--rounds N]   (ORBITRAX_BIN: the program, default build/orbitrax/app/orbitrax)
"""

import argparse
import os
import pathlib
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import pyvisa

ROOT = pathlib.Path(__file__).resolve().parents[2]
BIN = os.environ.get("ORBITRAX_BIN", str(ROOT / "build" / "orbitrax" / "app" / "orbitrax"))
QUERIES = ["*IDN?", ":SYST:ERR?", ":PLAY:CLOC:RATE?"]


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def echo_server(port, ready):
    listen = socket.socket()
    listen.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listen.bind(("127.0.0.1", port))
    listen.listen(1)
    ready.set()
    conn, _ = listen.accept()
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    buf = b""
    while True:
        data = conn.recv(4096)
        if not data:
            break
        buf += data
        while b"\n" in buf:
            line, buf = buf.split(b"\n", 1)
            conn.sendall(b"0\r\n")
    conn.close()
    listen.close()


def measure(inst, query, rounds):
    times = []
    start = time.perf_counter()
    for _ in range(rounds):
        t0 = time.perf_counter()
        inst.query(query)
        times.append((time.perf_counter() - t0) * 1e6)
    total = time.perf_counter() - start
    times.sort()
    return statistics.median(times), times[len(times) * 99 // 100], rounds / total


def open_socket(rm, port):
    inst = rm.open_resource(f"TCPIP::127.0.0.1::{port}::SOCKET")
    inst.read_termination = "\r\n"
    inst.write_termination = "\n"
    inst.timeout = 5000
    return inst


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5000)
    args = parser.parse_args()
    rm = pyvisa.ResourceManager("@py")
    print(f"PyVISA round trips over loopback TCP, {args.rounds} each, one at a time")

    port = free_port()
    ready = threading.Event()
    threading.Thread(target=echo_server, args=(port, ready), daemon=True).start()
    ready.wait()
    inst = open_socket(rm, port)
    floor = measure(inst, "X", args.rounds)
    inst.close()
    print(f"{'floor':28} p50 {floor[0]:7.1f} us  p99 {floor[1]:7.1f} us  {floor[2]:8.0f} q/s   (PyVISA on a bare TCP echo)")

    with tempfile.TemporaryDirectory() as box:
        port = free_port()
        config = pathlib.Path(box) / "config"
        (config / "Velmora").mkdir(parents=True)
        (config / "Velmora" / "Orbitrax.ini").write_text(f"[Settings]\nSocketPort={port}\n")
        run = subprocess.Popen([BIN, "--headless", "--config", str(config), "--runtime", box, "--start-folder", box,
                                "--front-panel", "off", "--remote-bind", "127.0.0.1"],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            for line in run.stdout:
                if "orbitrax: started" in line:
                    break
            else:
                sys.exit("orbitrax did not start")
            threading.Thread(target=lambda: [None for _ in run.stdout], daemon=True).start()
            inst = open_socket(rm, port)
            for q in QUERIES:
                p50, p99, qps = measure(inst, q, args.rounds)
                print(f"{q:28} p50 {p50:7.1f} us  p99 {p99:7.1f} us  {qps:8.0f} q/s   "
                      f"p50 x{p50 / floor[0]:.2f} of the floor")
            inst.close()
        finally:
            run.terminate()
            run.wait(timeout=30)
    print(f"load at the end: {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
