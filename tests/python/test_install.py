"""`cmake --install` puts the package into the interpreter's site-packages (staged here
under DESTDIR, so the test writes nothing outside its temporary folder), and the
installed package imports and computes without the build tree."""
import os
import pathlib
import subprocess
import sys

import pytest


def test_installed_package_imports_and_computes(tmp_path):
    build = os.environ.get("TESQ_BINARY_DIR")
    if not build:
        pytest.skip("TESQ_BINARY_DIR does not name the build folder")
    stage = tmp_path / "stage"
    done = subprocess.run(["cmake", "--install", build, "--component", "python"],
                          env=dict(os.environ, DESTDIR=str(stage)), capture_output=True,
                          text=True)
    assert done.returncode == 0, done.stdout + done.stderr
    packages = [p.parent for p in stage.rglob("tesq/__init__.py")]
    assert len(packages) == 1, packages
    installed = packages[0]
    assert list(installed.glob("_tesq*.so")), "the extension is not installed"
    # Only the staged copy is on the path: PYTHONPATH of the build tree is dropped.
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["PYTHONPATH"] = str(installed.parent)
    script = ("import tesq; a = tesq.Algebra(4, [lambda x, y: (x + y) % 4]);"
              "print(tesq.__file__); print(len(a.congruence_lattice()))")
    done = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True,
                          text=True, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    where, count = done.stdout.split()
    assert pathlib.Path(where).resolve().parent == installed.resolve()
    assert count == "3"
