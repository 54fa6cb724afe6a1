"""Remote control under abuse, end to end (bounded loops, loopback only). After each abuse a well-behaved
client gets correct answers, and the program's open descriptors and threads are what they were."""

import os
import random
import socket
import time

import pytest

from orbitrax_process import Orbitrax


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def fds(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def threads(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


def rss_kib(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


class Client:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=20)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buf = b""

    def query(self, text):
        self.sock.sendall(text.encode() + b"\n")
        while b"\r\n" not in self.buf:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise AssertionError("connection closed")
            self.buf += chunk
        line, self.buf = self.buf.split(b"\r\n", 1)
        return line.decode()

    def close(self):
        self.sock.close()


@pytest.fixture
def server(sandbox):
    port = free_port()
    sandbox.registry.parent.mkdir(parents=True, exist_ok=True)
    sandbox.registry.write_text(f"[Settings]\nSocketPort={port}\n")
    run = Orbitrax(sandbox, "--uptime-offset", "1000", "--front-panel", "off", "--remote-bind", "127.0.0.1")
    run.wait_for("orbitrax: started")
    run.port = port
    yield run
    assert run.stop() == 0


def settled(server, counts, timeout=10):
    """Waits until descriptors and threads are back to the counts (the server closes a client a moment
    after the client closed its end)."""
    pid = server.proc.pid
    deadline = time.monotonic() + timeout
    while (fds(pid), threads(pid)) != counts and time.monotonic() < deadline:
        time.sleep(0.05)
    return fds(pid), threads(pid)


def healthy(server):
    c = Client(server.port)
    assert c.query("*IDN?").startswith("VELMORA, ZR5000, V4.11, H")
    c.sock.sendall(b"*CLS\n")  # no reply; clears what the abuse queued
    assert c.query(":PLAY:CLOC:RATE 4.0;RATE?") == "4.00000000E+00"
    assert c.query(":SYST:ERR?") == '0,"No error"'
    c.close()


def test_abuse_leaves_the_server_answering_without_leaks(server):
    healthy(server)
    pid = server.proc.pid
    time.sleep(1)  # the server has closed its end of that client
    counts = (fds(pid), threads(pid))
    rss_before = rss_kib(pid)

    # 10,000 connect/disconnect cycles.
    for _ in range(10_000):
        s = socket.create_connection(("127.0.0.1", server.port), timeout=20)
        s.close()
    healthy(server)
    assert settled(server, counts) == counts

    # 1 MB of random bytes.
    rng = random.Random(12)
    s = socket.create_connection(("127.0.0.1", server.port), timeout=20)
    s.sendall(bytes(rng.getrandbits(8) for _ in range(1 << 20)))
    s.close()
    healthy(server)
    assert settled(server, counts) == counts

    # Unterminated 1500-byte messages, then gone.
    for _ in range(50):
        s = socket.create_connection(("127.0.0.1", server.port), timeout=20)
        s.sendall(b"A" * 1500)
        s.close()
    healthy(server)
    assert settled(server, counts) == counts

    # A disconnect in the middle of a long response.
    for _ in range(50):
        s = socket.create_connection(("127.0.0.1", server.port), timeout=20)
        s.sendall(b"*LRN?\n" * 20)
        s.recv(10)
        s.close()
    healthy(server)
    assert settled(server, counts) == counts

    # A client that sends queries and never reads: the program keeps running, memory stays bounded.
    s = socket.create_connection(("127.0.0.1", server.port), timeout=20)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.setblocking(False)
    sent = 0
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and sent < (64 << 20):
        try:
            sent += s.send(b"*LRN?\n" * 1000)
        except BlockingIOError:
            time.sleep(0.05)
    assert server.proc.poll() is None
    assert rss_kib(pid) - rss_before < 64 * 1024
    s.close()
    healthy(server)
    assert settled(server, counts) == counts
