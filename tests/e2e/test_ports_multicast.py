"""Multicast play end to end, in a network namespace of the test's own: the real program plays a file to a
multicast group (auto play) and a receiver that joined the group gets the file's bytes, byte-exact, across the
loop seam. The file is a byte stream (Non TS), which is played as it stands; a TS would have its PCRs
restamped on the way out. The record side, a second program recording a triggered capture from the group,
is in test_record_two_programs.py (its multicast case)."""

import random
import socket
import struct

import pytest

from netns import netns  # noqa: F401
from orbitrax_process import Orbitrax

def join(group, port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8 << 20)
    sock.bind((group, port))
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                    struct.pack("4s4s", socket.inet_aton(group), socket.inet_aton("0.0.0.0")))
    sock.settimeout(20)
    return sock


def receive(sock, count):
    data, sizes = bytearray(), set()
    while len(data) < count:
        d = sock.recv(65536)
        data += d
        sizes.add(len(d))
    return bytes(data[:count]), sizes


def test_multicast_play_reaches_a_receiver_of_the_group_byte_exact(netns, sandbox, tmp_path):
    ts = tmp_path / "noise.bin"
    ts.write_bytes(random.Random(21).randbytes(1316 * 500))
    clip = ts.read_bytes()
    first = Orbitrax(sandbox, "--uptime-offset", "1000", "--open", str(ts), "--auto-play", "on")
    try:
        first.wait_for("orbitrax: started")
    finally:
        assert first.stop() == 0

    sock = join("239.10.0.1", 5000)
    run = Orbitrax(sandbox, "--uptime-offset", "1000", "--play-port", "udp://239.10.0.1:5000?ttl=1&iface=lo")
    try:
        data, sizes = receive(sock, 2 * len(clip) + 1316 * 100)  # over the loop seam twice
    finally:
        assert run.stop() == 0
        sock.close()
    assert sizes == {1316}
    assert data == (clip * 3)[:len(data)]


def test_a_group_that_cannot_be_joined_is_said_clearly_and_the_program_does_not_start(netns, sandbox):
    # The namespace routes no IPv6 multicast.
    run = Orbitrax(sandbox, "--record-port", "udp://[ff3e::5]:5002")
    assert run.finish() == 2
    assert 'cannot open stream port "udp://[ff3e::5]:5002": cannot join the multicast group ff3e::5: No such device' \
        in "\n".join(run.lines)
