"""Shared fixtures: the fixture folder, the tesq program and the source tree."""
import os
import pathlib

import pytest

import tesq

FIXTURES = pathlib.Path(__file__).resolve().parent / "fixtures"


@pytest.fixture(autouse=True)
def quiet_module():
    """Every test starts and ends with the log off and the default thread count."""
    tesq.set_log(None)
    tesq.set_threads(None)
    yield
    tesq.set_log(None)
    tesq.set_threads(None)


@pytest.fixture
def fixtures():
    return FIXTURES


@pytest.fixture
def program():
    """The tesq program of the build (ctest passes it in TESQ_PROGRAM)."""
    path = os.environ.get("TESQ_PROGRAM")
    if not path or not os.access(path, os.X_OK):
        pytest.skip("TESQ_PROGRAM does not name the tesq program")
    return path


@pytest.fixture
def source_dir():
    """The source tree: TESQ_SOURCE_DIR, else the tree this file stands in."""
    return pathlib.Path(os.environ.get("TESQ_SOURCE_DIR",
                                       pathlib.Path(__file__).resolve().parents[2]))
