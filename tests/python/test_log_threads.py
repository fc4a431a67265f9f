"""The log is off by default and goes where it is sent at the verbosity asked for;
the thread count changes nothing in the answers."""
import io
import os
import subprocess
import sys
import threading

import pytest

import tesq
from algebras import n5, symmetric3


def compute():
    algebra = symmetric3()
    lattice = algebra.congruence_lattice()
    return list(lattice), algebra.labels(lattice), algebra.subpower([(1, 3), (3, 1)])


def test_log_is_off_by_default(capfd):
    compute()
    out, err = capfd.readouterr()
    assert out == "" and err == ""


def test_log_to_a_callable_a_file_and_a_stream(tmp_path, capfd):
    pieces = []
    tesq.set_log(pieces.append)
    compute()
    text = "".join(pieces)
    # A call runs at the depth of a command block: the lattice's result at depth 1,
    # a principal congruence at depth 2, the closure engine behind it at depth 3,
    # beyond the default verbosity 2.
    assert "\n . > The congruence lattice has 3 element(s)." in text
    assert "\n . . > Cg( 0 , 3 )=C2: |0-3-4|1-2-5| ( 2 block(s))" in text
    assert "\n . . . [ Brellin's routine invoked." not in text
    assert all(isinstance(p, str) for p in pieces)

    path = tmp_path / "run.log"
    path.write_text("kept\n")
    tesq.set_log(str(path), verbosity=3)
    compute()
    deep = path.read_text()
    assert deep.startswith("kept\n")        # appended to
    assert "\n . . . [ Brellin's routine invoked." in deep
    tesq.set_log(str(path), verbosity=1)
    compute()
    quiet = path.read_text()[len(deep):]
    assert "The congruence lattice has 3 element(s)." in quiet
    assert "Cg( 0 , 3 )=C2" not in quiet      # beyond verbosity 1

    stream = io.StringIO()
    tesq.set_log(stream, verbosity=2)
    compute()
    assert stream.getvalue() == text
    tesq.set_log(None)
    compute()
    assert stream.getvalue() == text
    assert capfd.readouterr() == ("", "")


def test_error_line_reaches_the_log():
    pieces = []
    tesq.set_log(pieces.append)
    with pytest.raises(tesq.Error):
        symmetric3().subpower([(0, 1), (0, 1)])
    assert "!! Error: same generator used twice. EC 0008" in "".join(pieces)


@pytest.mark.parametrize("threads", [1, 2, 4])
def test_thread_counts_give_the_same_answers(threads):
    expected = compute()
    algebra = n5()
    assert list(algebra.congruence_lattice(threads=threads)) == \
        list(algebra.congruence_lattice())
    s3 = symmetric3()
    lattice = s3.congruence_lattice(threads=threads)
    assert (list(lattice), s3.labels(lattice, threads=threads),
            s3.subpower([(1, 3), (3, 1)], threads=threads)) == expected
    tesq.set_threads(threads)
    assert compute() == expected


def test_tesq_threads_environment_gives_the_same_answers():
    script = ("import tesq\nfrom algebras import symmetric3\n"
              "a = symmetric3(); L = a.congruence_lattice()\n"
              "print([str(p) for p in L], sorted(a.labels(L).items()),"
              " a.subpower([(1, 3), (3, 1)]))\n")
    here = os.path.dirname(os.path.abspath(__file__))
    outputs = set()
    for threads in ("1", "3"):
        env = dict(os.environ, TESQ_THREADS=threads,
                   PYTHONPATH=os.pathsep.join([here, os.environ.get("PYTHONPATH", "")]))
        done = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True,
                              text=True, check=True)
        outputs.add(done.stdout)
    assert len(outputs) == 1


def test_python_threads_computing_at_once_get_their_own_answers():
    expected = compute()
    results, errors = [], []

    def work():
        try:
            for _ in range(5):
                results.append(compute())
        except BaseException as e:  # pragma: no cover - reported below
            errors.append(e)

    workers = [threading.Thread(target=work) for _ in range(4)]
    for w in workers:
        w.start()
    for w in workers:
        w.join(60)
    assert errors == [] and len(results) == 20
    assert all(r == expected for r in results)


def test_log_callable_cannot_start_a_computation():
    # A run holds the module while its log is written: a nested call is refused with
    # tesq.Error instead of waiting for itself.
    seen = []

    def nested(text):
        if not seen:
            try:
                n5().congruence_lattice()
                seen.append("ran")
            except tesq.Error as e:
                seen.append(str(e))

    tesq.set_log(nested)
    assert len(symmetric3().congruence_lattice()) == 3
    assert len(seen) == 1 and seen[0] != "ran" and "under way" in seen[0]


def test_log_callable_that_raises_is_reported_once_per_run(monkeypatch):
    reported, calls = [], []
    monkeypatch.setattr(sys, "unraisablehook", reported.append)

    def broken(text):
        calls.append(text)
        raise ValueError("the log's own fault")

    tesq.set_log(broken)
    # The computation is not disturbed; the rest of its log is dropped.
    assert len(symmetric3().congruence_lattice()) == 3
    assert len(calls) == 1 and len(reported) == 1
    assert isinstance(reported[0].exc_value, ValueError)
    assert len(symmetric3().congruence_lattice()) == 3
    assert len(calls) == 2 and len(reported) == 2
