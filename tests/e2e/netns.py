"""A network namespace for the port tests: the test process moves into a namespace of its own (only `lo`,
up, with multicast on and 224.0.0.0/4 routed over it), everything it starts from then on runs there, and
it moves back when the test ends. Needs root (a namespace that can be left again); skips otherwise."""

import ctypes
import os
import shutil
import subprocess

import pytest

CLONE_NEWNET = 0x40000000


@pytest.fixture
def netns():
    if os.geteuid() != 0:
        pytest.skip("a network namespace that the test can leave again needs root (unshare -n)")
    if not shutil.which("ip"):
        pytest.skip("needs ip (iproute2) to set up the namespace's loopback")
    libc = ctypes.CDLL(None, use_errno=True)
    home = os.open("/proc/thread-self/ns/net", os.O_RDONLY)
    try:
        if libc.unshare(CLONE_NEWNET) != 0:
            pytest.skip(f"cannot make a network namespace: {os.strerror(ctypes.get_errno())}")
        for cmd in (["ip", "link", "set", "lo", "up"], ["ip", "link", "set", "lo", "multicast", "on"],
                    ["ip", "route", "add", "224.0.0.0/4", "dev", "lo"]):
            subprocess.run(cmd, check=True)
        yield
    finally:
        if libc.setns(home, CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "cannot leave the test's network namespace")
        os.close(home)
