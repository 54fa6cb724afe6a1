"""The headless test input of one program (--test-input FIFO): menu commands as keys and a few settings,
one line each, for what no remote command reaches."""

import os
import time

# Menu commands the tests send as keys.
KEY_PLAY, KEY_RECORD, KEY_RECORD_MODE = 32808, 32813, 32775


class TestInput:
    __test__ = False  # not a test class, whatever its name

    def __init__(self, path):
        os.mkfifo(path)
        self.path = path
        self.fd = None

    def open(self):
        # The program opens its end without waiting; keep trying until it is there.
        deadline = time.monotonic() + 20
        while self.fd is None:
            try:
                self.fd = os.open(self.path, os.O_WRONLY | os.O_NONBLOCK)
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)

    def send(self, *lines):
        for line in lines:
            os.write(self.fd, (line + "\n").encode())

    def close(self):
        if self.fd is not None:
            os.close(self.fd)
