#!/usr/bin/env python3
"""The UDP play output of the real program beside two open-source players, in one run.

Senders, interleaved A B C D within each round, each to its own receiver on 127.0.0.1:
  orbitrax           `orbitrax --headless` playing a preset with auto play on (the preset holds the
                     rate) to --play-port udp://127.0.0.1:P, with the privileges of this run (real-time
                     priority for the board clock where the system grants it)
  tsplay -nopcrs     tstools' player at -bitrate R, looping the file
  multicat           multicat -U after `ingests -p PCRPID` (it paces by the file's PCRs; the files are
                     muxed at exactly R by ffmpeg)
  orbitrax-unpriv    the same program without the right to raise a thread's priority (CAP_SYS_NICE
                     dropped from the bounding set): what an ordinary user gets
  before             with --before PATH: another build of the program (say, of the main branch), with
                     the privileges of this run, so that a change is measured in the same conditions
The receiver (build/bench/play/play_pacing_receiver) timestamps every datagram with the kernel's receive
time and fits time against bytes: rate error in ppm, |deviation| from the fitted schedule p50, p99, max.
The CPU column is the sender's whole process tree (user + system time over the measured window, % of one
core); the load column the 1-minute load average at the end of each measurement.

Goals, judged per round for each sender of ours: rate error within +-2 ppm; p99 below 100 us and below
every peer's p99; the worst deviation no larger than the best peer's; and CPU at most 5 % of a core at
10 Mbit/s and below, 15 % at 250 Mbit/s and above (the rates between are not judged on CPU). The load
of the machine is printed with every measurement and with every goal that was missed: on a shared
machine a busy neighbour shows in the deviations first.

Usage: peers_pacing.py [--rounds N] [--seconds S] [--rates R,R,...] [--senders a,b,...] [--before PATH]
       (ORBITRAX_BIN: the program, default build/orbitrax/app/orbitrax; files are cached in
       build/bench-data/peers_pacing). The default rates are 1, 2, 10, 38.785317, 80, 200 and 250 Mbit/s,
       two rounds of 10 s: about 13 minutes, 16 with --before.
"""

import argparse
import fractions
import os
import pathlib
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
BIN = os.environ.get("ORBITRAX_BIN", str(ROOT / "build" / "orbitrax" / "app" / "orbitrax"))
RECEIVER = str(ROOT / "build" / "bench" / "play" / "play_pacing_receiver")
DATA = ROOT / "build" / "bench-data" / "peers_pacing"
PCR_PID = 256  # ffmpeg's first elementary stream, which carries the PCR
WARMUP = 1.5
CLK_TCK = os.sysconf("SC_CLK_TCK")
SENDERS = ["orbitrax", "tsplay", "multicat", "orbitrax-unpriv"]
PEERS = ["tsplay", "multicat"]
RATES = "1,2,10,38.785317,80,200,250"
# CPU goals, % of one core for the whole process: (up to this rate in bit/s, at most), and from a rate on.
CPU_LOW = (10_000_000, 5.0)
CPU_HIGH = (250_000_000, 15.0)


def cpu_limit(rate_bps):
    """The CPU goal at this rate, or None where the goals say nothing."""
    if rate_bps <= CPU_LOW[0]:
        return CPU_LOW[1]
    if rate_bps >= CPU_HIGH[0]:
        return CPU_HIGH[1]
    return None


def make_file(rate_bps, seconds):
    """A TS muxed at exactly rate_bps (constant rate, PCRs to match) and its multicat index."""
    DATA.mkdir(parents=True, exist_ok=True)
    ts = DATA / f"r{rate_bps}_{seconds:g}s.ts"
    if not ts.exists() or not ts.with_suffix(".aux").exists():
        tmp = ts.with_suffix(".part.ts")
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                        "-t", f"{seconds:g}", "-c:v", "mpeg2video", "-b:v", "1M", "-f", "mpegts",
                        "-muxrate", str(rate_bps), str(tmp)], check=True)
        tmp.rename(ts)
        subprocess.run(["ingests", "-p", str(PCR_PID), str(ts)], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    return ts


def patch_rate(preset, rate_bps):
    """Sets the play rate of a saved state to rate_bps as the exact ratio 27 MHz x num / den."""
    r = fractions.Fraction(rate_bps, 27_000_000)
    data = bytearray(preset.read_bytes())
    # The packet size (188) and the play rate as the program first saves them (27 Mbit/s, 1/1).
    old = (188).to_bytes(4, "little") + (1).to_bytes(4, "little") + (1).to_bytes(4, "little")
    if data.count(old) != 1:
        raise SystemExit(f"cannot find the play rate in {preset}")
    at = data.index(old) + 4
    data[at:at + 8] = r.numerator.to_bytes(4, "little") + r.denominator.to_bytes(4, "little")
    preset.write_bytes(bytes(data))


class Sandbox:
    def __init__(self, base, ts, rate_bps):
        self.dirs = [base / d for d in ("config", "run", "start", "drives")]
        for d in self.dirs:
            d.mkdir(parents=True, exist_ok=True)
        # The front-panel program's end of the local link, so that the start-up does not spend its ten
        # tries looking for it.
        self.panel = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.panel.bind(str(self.dirs[1] / "Untitled - Dashlet.link"))
        self.panel.setblocking(False)
        # First run: the program opens the file (its analysis sets the packet size) and saves its state
        # with auto play on; then the saved rate is set to the one wanted.
        p = subprocess.Popen(self.args() + ["--open", str(ts), "--auto-play", "on"], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True)
        for line in p.stdout:
            if "orbitrax: started" in line:
                break
        p.send_signal(signal.SIGTERM)
        p.communicate(timeout=60)
        patch_rate(self.dirs[2] / "ZarCurrent.set", rate_bps)

    def drain_panel(self):
        try:
            while self.panel.recv(64):
                pass
        except BlockingIOError:
            pass

    def args(self, binary=None):
        c, r, s, d = self.dirs
        return [binary or BIN, "--headless", "--config", str(c), "--runtime", str(r), "--start-folder", str(s),
                "--drive-root", str(d), "--uptime-offset", "1000"]


def session_cpu(sid):
    """User + system seconds of every live process in session `sid`."""
    total = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[3]) == sid:  # field 6 of stat: the session
            total += int(fields[11]) + int(fields[12])
    return total / CLK_TCK


def load1():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def measure(sender, rate_bps, seconds, ts, sandbox, before=None):
    recv = subprocess.Popen([RECEIVER, str(rate_bps), str(WARMUP), str(seconds)], stdout=subprocess.PIPE, text=True)
    port = int(recv.stdout.readline().split()[1])
    dest = f"127.0.0.1:{port}"
    if sender.startswith("orbitrax") or sender == "before":
        sandbox.drain_panel()
        cmd = sandbox.args(before if sender == "before" else None) + ["--play-port", f"udp://{dest}"]
        if sender == "orbitrax-unpriv":
            cmd = ["setpriv", "--bounding-set=-sys_nice", "--inh-caps=-sys_nice"] + cmd
    elif sender == "tsplay":
        cmd = ["tsplay", str(ts), dest, "-nopcrs", "-bitrate", str(rate_bps), "-loop", "-quiet"]
    else:
        cmd = ["multicat", "-U", str(ts), dest]
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    cpu0 = wall0 = None
    result = {}
    try:
        for line in recv.stdout:
            if line.startswith("window"):
                cpu0, wall0 = session_cpu(proc.pid), time.monotonic()
            elif line.startswith("end"):
                if cpu0 is not None:
                    result["cpu"] = 100 * (session_cpu(proc.pid) - cpu0) / (time.monotonic() - wall0)
            else:
                result.update(kv.split("=", 1) for kv in line.split())
        recv.wait(timeout=30)
    finally:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
            proc.wait(timeout=30)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        if recv.poll() is None:
            recv.kill()
            recv.wait()
    result["load"] = load1()
    return result


def num(r, key):
    try:
        return float(r[key])
    except (KeyError, ValueError):
        return float("nan")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--rounds", type=int, default=2)
    ap.add_argument("--seconds", type=float, default=10.0)
    ap.add_argument("--rates", default=RATES, help="Mbit/s")
    ap.add_argument("--senders", default=",".join(SENDERS))
    ap.add_argument("--before", help="another build of orbitrax, measured as the sender 'before'")
    a = ap.parse_args()
    for tool in ("ffmpeg", "tsplay", "multicat", "ingests", "setpriv"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing: run scripts/setup")
    if not os.access(RECEIVER, os.X_OK) or not os.access(BIN, os.X_OK):
        raise SystemExit("build first: scripts/build (orbitrax and play_pacing_receiver)")
    senders = a.senders.split(",")
    if a.before and "before" not in senders:
        senders.append("before")
    if "before" in senders and not a.before:
        raise SystemExit("the sender 'before' needs --before PATH")
    rates = [round(float(r) * 1e6) for r in a.rates.split(",")]
    print(f"peers_pacing: {a.rounds} rounds of {a.seconds:g} s (after {WARMUP:g} s warm-up) per sender and rate; "
          f"{os.cpu_count()} CPUs; {subprocess.run(['uptime'], capture_output=True, text=True).stdout.strip()}")
    if load1() >= 0.5:
        print(f"  the load is {load1():.2f}: other work on this machine will show in the figures")
    results = {}
    with tempfile.TemporaryDirectory() as tmp:
        files = {r: make_file(r, WARMUP + a.seconds + 4) for r in rates}
        boxes = {r: Sandbox(pathlib.Path(tmp) / str(r), files[r], r) for r in rates}
        for rnd in range(a.rounds):
            for r in rates:
                for s in senders:
                    res = measure(s, r, a.seconds, files[r], boxes[r], a.before)
                    results[(r, rnd, s)] = res
                    print(f"  {r / 1e6:10.6f} Mbit/s round {rnd + 1} {s:16} " +
                          (f"ppm {num(res, 'ppm'):+8.2f}  p50 {num(res, 'p50_us'):7.1f}  p99 {num(res, 'p99_us'):7.1f}  "
                           f"max {num(res, 'max_us'):8.1f} us  CPU {res.get('cpu', float('nan')):5.1f} %  "
                           f"load {res['load']:.2f}" if "error" not in res else f"error {res['error']}"),
                          flush=True)

    print("\n| rate Mbit/s | sender | rate error ppm | p99 us | max us | p50 us | CPU % of a core | load |")
    print("|---|---|---|---|---|---|---|---|")
    for r in rates:
        for s in senders:
            rows = [results[(r, k, s)] for k in range(a.rounds)]
            cell = lambda key, f: ", ".join(f.format(num(x, key)) for x in rows)
            cpu = ", ".join("{:.1f}".format(x.get("cpu", float("nan"))) for x in rows)
            load = ", ".join("{:.2f}".format(x["load"]) for x in rows)
            print(f"| {r / 1e6:g} | {s} | {cell('ppm', '{:+.2f}')} | {cell('p99_us', '{:.0f}')} | "
                  f"{cell('max_us', '{:.0f}')} | {cell('p50_us', '{:.1f}')} | {cpu} | {load} |")

    print("\nGoals per round: |ppm| <= 2; p99 < 100 us and below every peer's p99; max <= the best peer's max; "
          f"CPU <= {CPU_LOW[1]:g} % at {CPU_LOW[0] / 1e6:g} Mbit/s and below, <= {CPU_HIGH[1]:g} % at "
          f"{CPU_HIGH[0] / 1e6:g} Mbit/s and above")
    for s in [x for x in senders if x not in PEERS]:
        met_all = True
        for r in rates:
            for k in range(a.rounds):
                me = results[(r, k, s)]
                peers = [results[(r, k, p)] for p in PEERS if p in senders]
                ppm_ok = abs(num(me, "ppm")) <= 2
                p99_ok = num(me, "p99_us") < 100
                p99_peers_ok = all(num(me, "p99_us") < num(p, "p99_us") for p in peers)
                max_ok = not peers or num(me, "max_us") <= min(num(p, "max_us") for p in peers)
                limit = cpu_limit(r)
                cpu_ok = limit is None or me.get("cpu", float("nan")) <= limit
                missed = [n for n, ok in (("ppm", ppm_ok), ("p99 < 100 us", p99_ok), ("p99 < peers'", p99_peers_ok),
                                          ("max <= best peer's", max_ok),
                                          (f"CPU <= {limit:g} %" if limit else "", cpu_ok)) if not ok]
                met_all &= not missed
                if missed:
                    print(f"  {s} {r / 1e6:g} Mbit/s round {k + 1}: not met: {', '.join(missed)} "
                          f"(load {me['load']:.2f})")
        print(f"  {s}: {'all goals met' if met_all else 'goals not all met'}")
    print(f"\nload at the end: {subprocess.run(['uptime'], capture_output=True, text=True).stdout.strip()}")


if __name__ == "__main__":
    main()
