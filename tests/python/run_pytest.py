"""Runs one pytest file for ctest and turns pytest's answer into an exit status.

    python3 run_pytest.py tests/python/test_lattice.py

0 when every test passed (or was skipped by pytest itself), 1 when one failed, did
not run or none was collected, 77 (ctest's SKIP) when pytest is not installed for
this interpreter. No cache or bytecode is written into the source tree.
"""
import sys

try:
    import pytest
except ImportError:
    print(f"SKIP: pytest is not installed for {sys.executable} "
          "(Debian package python3-pytest)")
    sys.exit(77)

status = pytest.main(["-q", "-p", "no:cacheprovider", "-rs", *sys.argv[1:]])
# pytest's 5 means no test was collected: nothing ran, which is not a pass.
sys.exit(0 if status == 0 else 1)
