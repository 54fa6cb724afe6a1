#!/usr/bin/env python3
"""Where the CPU of `orbitrax --headless` goes while it plays to udp://127.0.0.1:P, thread by thread.

For each rate: the program plays a file muxed at that rate (the same files and saved states as
peers_pacing.py) to a timestamping receiver; over the receiver's measured window it reads, for every
thread of the process, the time it ran (the scheduler's own count, to the nanosecond) and its context
switches from /proc, figures that a busy shared machine changes less than wall-clock timings, and prints
them with the receiver's rate error and deviations. A voluntary switch is a wake-up.

Usage: thread_cpu.py [--rates R,R,...] [--seconds S] [--unpriv]
       (ORBITRAX_BIN: the program, default build/orbitrax/app/orbitrax)
"""

import argparse
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import peers_pacing as pp  # noqa: E402


def threads(pid):
    """{tid: (name, cpu seconds, voluntary switches, involuntary switches)} of a live process."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:  # time on a CPU, ns
                cpu = int(f.read().split()[0]) / 1e9
            vol = invol = 0
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches"):
                        vol = int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches"):
                        invol = int(line.split()[1])
        except OSError:
            continue
        out[int(tid)] = (name, cpu, vol, invol)
    return out


def measure(rate_bps, seconds, ts, box, unpriv):
    recv = subprocess.Popen([pp.RECEIVER, str(rate_bps), str(pp.WARMUP), str(seconds)], stdout=subprocess.PIPE,
                            text=True)
    port = int(recv.stdout.readline().split()[1])
    box.drain_panel()
    cmd = box.args() + ["--play-port", f"udp://127.0.0.1:{port}"]
    if unpriv:
        cmd = ["setpriv", "--bounding-set=-sys_nice", "--inh-caps=-sys_nice"] + cmd
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    t0 = t1 = None
    result = {}
    try:
        for line in recv.stdout:
            if line.startswith("window"):
                t0, w0 = threads(proc.pid), time.monotonic()
            elif line.startswith("end"):
                t1, w1 = threads(proc.pid), time.monotonic()
            else:
                result.update(kv.split("=", 1) for kv in line.split())
        recv.wait(timeout=30)
    finally:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(timeout=30)
    rows = {}
    if t0 and t1:
        wall = w1 - w0
        for tid, (name, cpu, vol, invol) in t1.items():
            _, cpu0, vol0, invol0 = t0.get(tid, (name, 0, 0, 0))
            r = rows.setdefault(name, [0.0, 0, 0])
            r[0] += 100 * (cpu - cpu0) / wall
            r[1] += (vol - vol0) / wall
            r[2] += (invol - invol0) / wall
    return result, rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--rates", default="1,10,38.785317,80,250", help="Mbit/s")
    ap.add_argument("--seconds", type=float, default=6.0)
    ap.add_argument("--unpriv", action="store_true", help="without the right to raise a thread's priority")
    a = ap.parse_args()
    rates = [round(float(r) * 1e6) for r in a.rates.split(",")]
    print(f"thread_cpu: {a.seconds:g} s per rate; {subprocess.run(['uptime'], capture_output=True, text=True).stdout.strip()}")
    with tempfile.TemporaryDirectory() as tmp:
        for r in rates:
            ts = pp.make_file(r, pp.WARMUP + a.seconds + 4)
            box = pp.Sandbox(pathlib.Path(tmp) / str(r), ts, r)
            res, rows = measure(r, a.seconds, ts, box, a.unpriv)
            total = sum(v[0] for v in rows.values())
            print(f"\n{r / 1e6:g} Mbit/s: process {total:.1f} % of a core; ppm {pp.num(res, 'ppm'):+.2f} "
                  f"p50 {pp.num(res, 'p50_us'):.1f} p99 {pp.num(res, 'p99_us'):.1f} max {pp.num(res, 'max_us'):.1f} us; "
                  f"load {pp.load1():.2f}")
            print(f"  {'thread':16} {'CPU %':>7} {'wake-ups/s':>11} {'preempted/s':>12}")
            for name, (cpu, vol, invol) in sorted(rows.items(), key=lambda kv: -kv[1][0]):
                if cpu >= 0.05 or vol >= 1:
                    print(f"  {name:16} {cpu:7.1f} {vol:11.0f} {invol:12.0f}")


if __name__ == "__main__":
    main()
