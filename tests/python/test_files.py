"""Objects and files: what the module writes reads back equal, in the formats the
program's commands read and write."""
import pytest

import tesq
from algebras import chain, cyclic, n5, symmetric3


@pytest.mark.parametrize("algebra", [
    cyclic(3), n5(), symmetric3(),
    tesq.Algebra(3, [[1], [0, 2, 1], [2] * 27]),   # nullary, unary, ternary
    tesq.Algebra(1, []),
], ids=["Z3", "N5", "S3", "arities 0 1 3", "no operations"])
@pytest.mark.filterwarnings("ignore:No operations defined in algebra")
def test_algebra_round_trip(tmp_path, algebra):
    path = tmp_path / "a.alg"
    algebra.write(str(path))
    again = tesq.Algebra.read(str(path))
    assert again == algebra
    assert again.tables == algebra.tables and again.arities == algebra.arities
    # One number a line: size, then arity and values of each operation in turn.
    expected = [algebra.size]
    for arity, table in zip(algebra.arities, algebra.tables):
        expected += [arity, *table]
    assert path.read_text() == "".join(f"{x}\n" for x in expected)


def test_file_order_is_first_argument_fastest(tmp_path):
    path = tmp_path / "minus.alg"
    # x - y on Z3, listed with x changing fastest.
    path.write_text("3\n2\n" + "".join(f"{(x - y) % 3}\n" for y in range(3) for x in range(3)))
    algebra = tesq.Algebra.read(str(path))
    assert all(algebra.value(0, x, y) == (x - y) % 3 for x in range(3) for y in range(3))
    nested = tesq.Algebra(3, [[[(x - y) % 3 for y in range(3)] for x in range(3)]])
    function = tesq.Algebra(3, [lambda x, y: (x - y) % 3])
    assert algebra == nested == function


def test_partitions_round_trip(tmp_path):
    path = tmp_path / "c.con"
    partitions = [tesq.Partition.parse("|0-2|1|"), tesq.Partition.parse("|0|1-2|"),
                  tesq.Partition.one(3)]
    tesq.write_partitions(str(path), partitions)
    # Block numbers in the file, one congruence a line after the header "3,0".
    assert path.read_text() == "3,0\n,0,1,0\n,0,1,1\n,0,0,0\n"
    assert tesq.read_partitions(str(path)) == partitions
    # Any labelling reads as its partition in least-element form.
    path.write_text("3,anything\n,2,2,0\n")
    assert [p.labels for p in tesq.read_partitions(str(path))] == [(0, 0, 2)]


def test_lattice_write_is_a_congruence_list(tmp_path):
    lattice = n5().congruence_lattice()
    lattice.write(str(tmp_path / "n5.con"))
    assert tesq.read_partitions(str(tmp_path / "n5.con")) == list(lattice)


def test_vectors_round_trip(tmp_path):
    path = tmp_path / "v.p1"
    tesq.write_vectors(str(path), [(0, 1, 2), (2, 2, 0)])
    assert path.read_text() == "2,3\n\n0, 1, 2\n2, 2, 0\n"
    assert tesq.read_vectors(str(path)) == [(0, 1, 2), (2, 2, 0)]
    # What a subpower gives writes and reads back in its order.
    found = chain(3).subpower([(0, 1, 2, 1), (2, 1, 0, 0)])
    tesq.write_vectors(str(path), found)
    assert tesq.read_vectors(str(path)) == found


def test_labels_file(tmp_path):
    algebra = n5()
    lattice = algebra.congruence_lattice()
    path = tmp_path / "n5.typ"
    tesq.write_labels(str(path), algebra.labels(lattice))
    lines = path.read_text().split("\n")
    assert lines[:2] == ["5", ""] and lines[-1] == ""
    triplets = [tuple(int(x) for x in line.split(",")[1:]) for line in lines[2:-1]]
    assert triplets == [(i, j, 4) for i, j in lattice.covers]
    tesq.write_labels(str(path), {})
    assert path.read_text() == "0\n\n"


def test_paths_may_be_path_objects(tmp_path):
    cyclic(2).write(tmp_path / "z2.alg")
    assert tesq.Algebra.read(tmp_path / "z2.alg") == cyclic(2)
