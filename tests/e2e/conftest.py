import pathlib
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from orbitrax_process import BIN, FakePanel, Sandbox  # noqa: E402


@pytest.fixture
def sandbox(tmp_path):
    if not pathlib.Path(BIN).exists():
        pytest.fail(f"orbitrax binary not found at {BIN} (set ORBITRAX_BIN)")
    return Sandbox(tmp_path)


@pytest.fixture
def panel(sandbox):
    p = FakePanel(sandbox.runtime)
    yield p
    p.close()
