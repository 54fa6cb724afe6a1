"""Streams and configuration files for the plexor end-to-end tests, written here independently of the
program: TS packets that carry their own index, and the .cfg object stream (little-endian values,
tagged objects with running class indices)."""

import math
import os
import pathlib
import struct
import subprocess

ROOT = pathlib.Path(__file__).resolve().parents[2]
PLEXOR = os.environ.get("PLEXOR_BIN", str(ROOT / "build" / "plexor" / "ui" / "plexor"))
ORBITRAX = os.environ.get("ORBITRAX_BIN", str(ROOT / "build" / "orbitrax" / "app" / "orbitrax"))

SUPER_FRAME = 384 * 204
FRAME = 48 * 204
TC8PSK, QPSK78, QPSK56, QPSK34, QPSK23, QPSK12, BPSK, UNUSED = 7, 6, 5, 4, 3, 2, 1, 15
NULL_PID = 0x1FFF


def packet(pid, index, size=188):
    """A TS packet on `pid` with its index in bytes 12..15 (payload only, continuity counter = index)."""
    head = bytes([0x47, (pid >> 8) & 0x1F, pid & 0xFF, 0x10 | (index & 0x0F)])
    body = bytearray([0xA5] * (size - 4))
    body[8:12] = struct.pack(">I", index)
    return head + bytes(body)


def pid_of(p):
    return ((p[1] & 0x1F) << 8) | p[2]


def index_of(p):
    return struct.unpack(">I", p[12:16])[0]


def packets(data, size):
    return [data[i:i + size] for i in range(0, len(data) - size + 1, size)]


def capacity_rate(effective_slots):
    """27 * n / d Mbps that exactly fills `effective_slots` slots (1.179375 Mbps each)."""
    n, d = 629 * effective_slots, 14400
    g = math.gcd(n, d)
    return n // g, d // g


def duration(file_size, packet_size, num, den, offset=0, delay=0):
    top = (file_size - offset + delay * packet_size) * den * 629
    bottom = packet_size * num * 115200
    return -(-top // bottom)


class Ts:
    """One TS placed on the time line, with the fields of a CTsElement."""

    def __init__(self, path, ts_id, hq, lq=(UNUSED, 0), rate=(1, 1), packet_size=188, start=0, kind=1,
                 lq_pids=(), pcr_refs=(), dummy=False):
        self.path, self.ts_id, self.hq, self.lq = str(path), ts_id, hq, lq
        self.rate, self.packet_size, self.start, self.kind = rate, packet_size, start, kind
        self.lq_pids, self.pcr_refs, self.dummy = list(lq_pids), list(pcr_refs), dummy
        self.file_size = 0 if dummy else os.path.getsize(path)
        self.slots = hq[1] + lq[1]
        self.duration = 1 if dummy else duration(self.file_size, packet_size, *rate)


class CfgWriter:
    def __init__(self):
        self.out = bytearray()
        self.classes = {}
        self.next = 1

    def b(self, v): self.out += struct.pack("<B", v)
    def w(self, v): self.out += struct.pack("<H", v)
    def d(self, v): self.out += struct.pack("<I", v & 0xFFFFFFFF)

    def string(self, s):
        data = s.encode()
        if len(data) < 0xFF:
            self.b(len(data))
        elif len(data) < 0xFFFE:
            self.b(0xFF)
            self.w(len(data))
        else:
            self.b(0xFF)
            self.w(0xFFFF)
            self.d(len(data))
        self.out += data

    def count(self, n):
        if n < 0xFFFF:
            self.w(n)
        else:
            self.w(0xFFFF)
            self.d(n)

    def obj(self, name):
        if name not in self.classes:
            self.w(0xFFFF)
            self.w(1)
            self.w(len(name))
            self.out += name.encode()
            self.classes[name] = self.next
            self.next += 1
        else:
            self.w(0x8000 | self.classes[name])
        self.next += 1


def write_cfg(path, mode, configurations, lanes, output=""):
    """`configurations`: (start, order, switch_on) per configuration; `lanes`: 8 lists of Ts."""
    c = CfgWriter()
    c.string("BRNX/VLM,QRG")
    for v in (1, mode):
        c.d(v)
    c.string(output)
    c.d(0)
    c.w(204)
    for _ in range(3):
        c.d(0)
    c.count(len(configurations))
    for start, order, switch_on in configurations:
        c.obj("CTmccElement")
        c.d(start)
        c.d(0)
        c.b(order)
        c.d(0)
        c.d(switch_on)
        c.b(4)
        c.d(0)
        for word in (0x1FFF, 0xFFFF, 0xFFFF, 0xFFFF):
            c.w(word)
        c.d(0)
        c.d(0)
        c.count(48)
        c.out += bytes(48)
        c.count(8)
        c.out += bytes(16)
    c.count(8)
    for lane in lanes:
        c.obj("CTsList")
        c.count(len(lane))
        for ts in lane:
            c.obj("CTsElement")
            c.d(ts.kind)
            c.d(ts.start)
            c.string("<Dummy>" if ts.dummy else ts.path)
            c.w(ts.slots)
            c.w(ts.ts_id)
            c.d(0)
            c.w(ts.packet_size)
            c.d(ts.duration)
            c.d(0)
            c.d(ts.rate[0])
            c.d(ts.rate[1])
            c.d(0)
            c.b(15)
            c.d(ts.file_size & 0xFFFFFFFF)
            c.d(ts.file_size >> 32)
            c.d(1 if ts.dummy else 0)
            for mode_code, slots in (ts.hq, ts.lq):
                c.d(mode_code)
                c.d(slots)
            c.d(0)
            c.d(0)
            c.count(len(ts.lq_pids))
            for pid in ts.lq_pids:
                c.w(pid)
            c.count(len(ts.pcr_refs))
            for pid, index, pcr in ts.pcr_refs:
                c.obj("CPcrObject")
                c.w(pid)
                c.d(index)
                c.w(ts.slots)
                c.d(pcr & 0xFFFFFFFF)
                c.d(pcr >> 32)
    pathlib.Path(path).write_bytes(bytes(c.out))


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kw)


def mixed_configuration(folder, super_frames):
    """Three TS on different transmission modes (like the unit tests' MixedMux), and their sources:
    0x4010 TC8PSK 12 slots at capacity; 0x4011 QPSK(3/4) 8 + BPSK 4 with LQ PID 0x310 and some null
    packets, at 5 of 7 effective slots; 0x4012 QPSK(1/2) 6 slots of 204-byte packets at 2 of 3.
    Returns the .cfg path and the (source bytes, packet size) per TS."""
    folder = pathlib.Path(folder)
    a = b"".join(packet(0x100, i) for i in range(96 * super_frames))
    b = b"".join(packet(0x310 if i % 16 == 7 else NULL_PID if i % 16 in (3, 11, 15) else 0x300, i)
                 for i in range(40 * (super_frames - 2)))
    c = b"".join(packet(0x200, i, 204) for i in range(16 * (super_frames - 2)))
    for name, data in (("a.trp", a), ("b.trp", b), ("c.trp", c)):
        (folder / name).write_bytes(data)
    lanes = [[Ts(folder / "a.trp", 0x4010, (TC8PSK, 12), rate=capacity_rate(12))],
             [Ts(folder / "b.trp", 0x4011, (QPSK34, 8), (BPSK, 4), rate=capacity_rate(5), lq_pids=[0x310])],
             [Ts(folder / "c.trp", 0x4012, (QPSK12, 6), rate=capacity_rate(2), packet_size=204)],
             [Ts("", 0xFFFE, (TC8PSK, 18), rate=capacity_rate(18), packet_size=204, dummy=True)],
             [], [], [], []]
    cfg = folder / "mixed.cfg"
    write_cfg(cfg, 1, [(0, 0, 0)], lanes)
    return cfg, [(a, 188), (b, 188), (c, 204)]
