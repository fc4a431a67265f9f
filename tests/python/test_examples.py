"""The example scripts of examples/python print what their .stdout files hold (worked
out by hand), and the Python session of docs/guide.md runs as it is written there."""
import doctest
import io
import os
import re
import shutil
import subprocess
import sys

import pytest

import tesq


def scripts(source_dir):
    return sorted((source_dir / "examples" / "python").glob("*.py"))


def test_every_script_has_its_expected_output(source_dir):
    found = scripts(source_dir)
    assert found
    for script in found:
        assert script.with_suffix(".stdout").is_file(), script.name


@pytest.mark.parametrize("name", ["lattice_and_types"])
def test_example_script(source_dir, tmp_path, name):
    script = source_dir / "examples" / "python" / f"{name}.py"
    done = subprocess.run([sys.executable, str(script), str(tmp_path)], capture_output=True,
                          text=True, cwd=tmp_path, env=dict(os.environ))
    assert done.returncode == 0, done.stderr
    assert done.stderr == ""
    assert done.stdout == script.with_suffix(".stdout").read_text()
    if tesq.Algebra(2, [[0, 1, 1, 0]]).congruence_lattice().dot() is not None:
        assert "<svg" in (tmp_path / "s3_lattice.svg").read_text()


def guide_section(source_dir):
    """The text of the guide's section "Using tesq from Python"."""
    text = (source_dir / "docs" / "guide.md").read_text()
    section = re.search(r"^## \d+\. Using tesq from Python$(.*?)(?=^## |\Z)", text,
                        re.M | re.S)
    assert section, "the guide has no section 'Using tesq from Python'"
    return section[1]


def test_guide_session_runs_as_written(source_dir, tmp_path, monkeypatch):
    # The session's ```pycon blocks, one after the other in one namespace, as the
    # interpreter would run them; every output line must be what the guide shows.
    blocks = re.findall(r"^```pycon\n(.*?)^```$", guide_section(source_dir), re.M | re.S)
    assert len(blocks) >= 3
    monkeypatch.chdir(tmp_path)
    shutil.copy(source_dir / "examples" / "first" / "s3.alg", tmp_path / "s3.alg")
    test = doctest.DocTestParser().get_doctest("\n".join(blocks), {}, "guide.md",
                                               "docs/guide.md", 0)
    report = io.StringIO()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test, out=report.write)
    assert runner.failures == 0, report.getvalue()
    assert runner.tries >= 10


def test_guide_names_the_example_scripts(source_dir):
    section = guide_section(source_dir)
    for script in scripts(source_dir):
        assert f"examples/python/{script.name}" in section
