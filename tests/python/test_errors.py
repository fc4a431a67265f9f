"""Failures: tesq.Error carries the program's error line, malformed arguments are
ValueError or TypeError before anything runs, memory exhaustion is MemoryError."""
import subprocess
import sys
import textwrap

import numpy
import pytest

import tesq
from algebras import cyclic


def test_error_is_a_runtime_error_with_the_programs_line():
    assert issubclass(tesq.Error, RuntimeError)
    with pytest.raises(tesq.Error) as caught:
        cyclic(2).subpower([(0, 1), (1, 0), (0, 1)])
    assert str(caught.value) == "Error: same generator used twice. EC 0008"
    # The same pair twice among the pairs of Cg.
    with pytest.raises(tesq.Error, match=r"^Error: same generator used twice\. EC 0008$"):
        cyclic(4).cg([(0, 1), (0, 1)])


@pytest.mark.parametrize("text,line", [
    ("2\n2\n0 1 1 2\n", "Illegal operation value 2 (should be in [0, 1])."),
    ("2 \n", "Error reading size of algebra (bad delimiter?)."),
    ("10000\n", "Illegal algebra size 10000 (should be in [1, 9999])."),
    ("2\n10\n", "Illegal arity 10 (should be in [0, 9])."),
    ("10\n8\n", "(Algebra size)^(arity) too big."),
    ("2\n2\n0,1 1 0\n", "Error reading value of operation (bad delimiter?)."),
], ids=["value", "size delimiter", "size", "arity", "too big", "comma"])
def test_reading_a_bad_algebra_file(tmp_path, text, line):
    path = tmp_path / "bad.alg"
    path.write_text(text)
    with pytest.raises(tesq.Error) as caught:
        tesq.Algebra.read(str(path))
    assert str(caught.value) == line


def test_missing_files(tmp_path):
    for read, line in ((tesq.Algebra.read, "Cannot open algebra file."),
                       (tesq.read_vectors, "Cannot open vectorlist file."),
                       (tesq.read_partitions, "Cannot open conlist file.")):
        with pytest.raises(tesq.Error) as caught:
            read(str(tmp_path / "missing"))
        assert str(caught.value) == line


@pytest.mark.parametrize("build", [
    lambda: tesq.Algebra(2, [[0, 1, 1]]),            # 3 is no power of 2
    lambda: tesq.Algebra(2, [[0, 1, 1, 2]]),         # a value outside {0, 1}
    lambda: tesq.Algebra(2, [[[0, 1], [1]]]),        # a ragged nested table
    lambda: tesq.Algebra(0, []),                     # no elements
    lambda: tesq.Algebra(3, [[0, -1, 2]]),           # a negative value
    lambda: tesq.Algebra(2, [lambda x, y: 2]),       # a function leaving the set
    lambda: tesq.Partition.parse("|0-1"),            # an unfinished text
    lambda: tesq.Partition.parse("|0-1|1|"),         # an element twice
    lambda: cyclic(3).type(tesq.Partition.zero(2), tesq.Partition.one(2)),
    lambda: cyclic(2).subpower([(0, 1), (1,)]),      # vectors of two lengths
    lambda: cyclic(2).value(0, 0),                   # one argument for a binary f0
    lambda: cyclic(2).value(0, 0, 2),                # no element 2
    lambda: cyclic(2).congruence_lattice(threads=0),
    lambda: tesq.product_congruence(((0, 0), (0, 1)), [tesq.Partition.one(2)]),
    lambda: cyclic(2).congruence_lattice().join(0, 2),
    lambda: tesq.Algebra(2, [object()]),
], ids=["length", "value", "ragged", "size 0", "negative", "function value", "parse",
        "parse twice", "partition size", "vector lengths", "arguments", "value element",
        "threads", "one congruence per coordinate", "no member 2", "table kind"])
def test_malformed_arguments_are_value_type_or_index_errors(build):
    with pytest.raises((ValueError, TypeError, IndexError)):
        build()


@pytest.mark.parametrize("build", [
    lambda: cyclic(3).cg(0, 3),
    lambda: cyclic(3).cg(-1, 0),
    lambda: cyclic(3).subpower([(0, 5)]),
    lambda: tesq.Algebra(2, [[0, 1.7, 1, 0]]),       # a float is not cut to 1
    lambda: tesq.Algebra(2, [numpy.array([0.0, 1.0, 1.0, 0.0])]),
    lambda: cyclic(3).cg(1.5, 2),
    lambda: cyclic(3).subpower([(0.5, 1)]),
    lambda: tesq.Partition([0.5, 1]),
    lambda: cyclic(2).cg("0", "1"),
], ids=["cg 3", "cg -1", "subpower 5", "float table", "float array", "float cg",
        "float subpower", "float partition", "text elements"])
def test_elements_must_be_whole_numbers_of_the_algebra(build):
    """Checked in Python before anything runs, as value() and the partition arguments
    are: no tesq.Error from the program's vector reader, no float cut to an int."""
    with pytest.raises((ValueError, TypeError)):
        build()


def test_failed_write_is_an_error(tmp_path):
    with pytest.raises(tesq.Error) as caught:
        cyclic(2).write(str(tmp_path / "missing" / "z2.alg"))
    assert str(caught.value) == "Cannot open output file."
    with pytest.raises(tesq.Error, match=r"^The given set of vectors is not a subuniverse\.$"):
        tesq.subproduct([cyclic(2), cyclic(2)], [(0, 1)])


MEMORY_SCRIPT = textwrap.dedent("""
    import resource, tesq
    # Room for the interpreter and a little more, far from the closure of a primal
    # algebra's unary polynomials (all 9^9 functions).
    with open("/proc/self/status") as f:
        size = next(int(l.split()[1]) for l in f if l.startswith("VmSize")) * 1024
    limit = size + 24 * 1024 * 1024
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    webb = tesq.Algebra(9, [lambda x, y: (max(x, y) + 1) % 9])
    try:
        webb.unary_polynomials(threads=1)
    except MemoryError as e:
        print("MemoryError", e)
    except BaseException as e:
        print(type(e).__name__, e)
    """)


def test_memory_exhaustion_is_memory_error():
    done = subprocess.run([sys.executable, "-c", MEMORY_SCRIPT], capture_output=True,
                          text=True, timeout=200)
    assert done.stdout.startswith("MemoryError Not enough"), done.stdout + done.stderr
    # The process survives it: the exception was raised, not an abort.
    assert done.returncode == 0, done.stderr
