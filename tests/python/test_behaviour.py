"""The objects behave like Python values: text forms, comparison, hashing,
sequences, and help() with docstrings."""
import itertools
import pydoc

import numpy
import pytest

import tesq
from algebras import cyclic, n5


def test_partition_forms_agree():
    p = tesq.Partition.parse("|0-2|1|")
    assert p == tesq.Partition([5, 7, 5]) == tesq.Partition([[2, 0], [1]]) == \
        tesq.Partition([[0, 2]], size=3)
    assert str(p) == "|0-2|1|" and repr(p) == "Partition('|0-2|1|')"
    assert eval(repr(p), {"Partition": tesq.Partition}) == p == tesq.Partition(str(p))
    assert p.size == len(p) == 3 and p.block_count == 2
    assert p.labels == (0, 1, 0) and list(p) == [0, 1, 0] and p[2] == 0
    assert p.blocks() == [[0, 2], [1]]
    assert p.related(0, 2) and not p.related(0, 1)
    # Elements in no block are singletons; size is one more than the largest element.
    assert tesq.Partition([[3, 1]]).blocks() == [[0], [1, 3], [2]]
    assert tesq.Partition.zero(3).blocks() == [[0], [1], [2]]
    assert tesq.Partition.one(3).blocks() == [[0, 1, 2]]
    assert str(tesq.Partition.one(1)) == "|0|"


def test_partition_order_join_and_meet():
    a = tesq.Partition.parse("|0-1|2|3|")
    b = tesq.Partition.parse("|0|1-2|3|")
    zero, one = tesq.Partition.zero(4), tesq.Partition.one(4)
    assert a | b == tesq.Partition.parse("|0-1-2|3|")
    assert a & b == zero
    assert zero <= a <= a | b <= one and zero < a and not a < a
    assert not a <= b and not b <= a
    # The meet of every pair of partitions of four elements: related exactly when
    # related in both.
    every = list(n4_partitions())
    for p in every:
        for q in every:
            m = p & q
            assert all(m.related(x, y) == (p.related(x, y) and q.related(x, y))
                       for x in range(4) for y in range(4))
            assert m <= p and m <= q and p | q >= p
    assert {a, tesq.Partition([0, 0, 2, 3])} == {a}
    assert hash(a) == hash(tesq.Partition([[0, 1]], size=4))


def n4_partitions():
    """The 15 partitions of four elements, as restricted growth strings."""
    for labels in itertools.product(range(4), repeat=4):
        if all(labels[i] <= max(labels[:i], default=-1) + 1 for i in range(4)):
            yield tesq.Partition(labels)


def test_algebra_reads_back_its_tables():
    algebra = tesq.Algebra(2, [[0, 1, 1, 0], [1, 0], [1]], arities=None)
    assert algebra.size == 2 and algebra.arities == (2, 1, 0)
    assert algebra.tables == ((0, 1, 1, 0), (1, 0), (1,))
    assert algebra.value(0, 1, 0) == 1 and algebra.value(1, 0) == 1 and algebra.value(2) == 1
    assert algebra.universe is None
    assert algebra == tesq.Algebra(2, [[[0, 1], [1, 0]], [1, 0], [1]], arities=[2, 1, 0])
    assert algebra != tesq.Algebra(2, [[0, 1, 1, 1], [1, 0], [1]])
    assert "Algebra" in repr(algebra)
    # For one element a table of one value is unary unless said otherwise.
    assert tesq.Algebra(1, [[0]]).arities == (1,)
    assert tesq.Algebra(1, [[0]], arities=[2]).arities == (2,)


def test_numpy_tables_follow_the_index_order():
    table = numpy.array([[(2 * x + y) % 3 for y in range(3)] for x in range(3)])
    algebra = tesq.Algebra(3, [table])
    assert all(algebra.value(0, x, y) == table[x][y] for x in range(3) for y in range(3))
    # The flat file order lists x0 fastest.
    assert algebra.tables[0] == tuple(int(table[x][y]) for y in range(3) for x in range(3))
    assert algebra == tesq.Algebra(3, [lambda x, y: (2 * x + y) % 3])


def test_lattice_is_a_sequence_of_partitions():
    lattice = n5().congruence_lattice()
    assert len(lattice) == 5 and len(list(lattice)) == 5
    assert [lattice[i] for i in range(len(lattice))] == list(lattice)
    assert lattice[-1] == lattice[len(lattice) - 1]
    with pytest.raises(IndexError):
        lattice[len(lattice)]
    assert tesq.Partition.parse("|0|1-2|3|4|") in lattice
    assert tesq.Partition.parse("|0-1|2|3|4|") not in lattice
    assert all(lattice.index(p) == i for i, p in enumerate(lattice))
    assert list(reversed(lattice)) == list(lattice)[::-1] and lattice[1:3] == list(lattice)[1:3]
    assert lattice.count(lattice[2]) == 1
    # A member may be named by its labels or blocks too.
    assert lattice.index([[0], [1, 2], [3], [4]]) == lattice.index(tesq.Partition.parse(
        "|0|1-2|3|4|")) == lattice.index([0, 1, 1, 3, 4])
    with pytest.raises(ValueError):
        lattice.index(tesq.Partition.parse("|0-1|2|3|4|"))
    assert lattice.algebra == n5()
    assert lattice[lattice.zero] == tesq.Partition.zero(5)
    assert lattice[lattice.one] == tesq.Partition.one(5)


def test_lattice_diagram():
    lattice = cyclic(4).congruence_lattice()
    dot = lattice.dot()
    if dot is None:
        pytest.skip("built without Graphviz")
    assert dot.lstrip().startswith(("graph", "digraph", "strict"))
    svg = lattice._repr_svg_()
    assert "<svg" in svg
    # The labels are computed once: asking again gives the same picture.
    assert lattice._repr_svg_() == svg


def test_centrality_result_repr_and_truth():
    one, zero = tesq.Partition.one(2), tesq.Partition.zero(2)
    holds = cyclic(2).centrality(one, one, zero)
    assert holds and holds.holds and "CentralityResult" in repr(holds)
    fails = cyclic(2).strong_centrality(one, one, zero)
    assert not fails and fails.pattern in repr(fails)


@pytest.mark.parametrize("name", ["Partition", "Algebra", "CongruenceLattice",
                                  "CentralityResult", "Error", "product", "subproduct",
                                  "product_congruence", "read_partitions", "write_partitions",
                                  "read_vectors", "write_vectors", "write_labels", "set_log",
                                  "set_threads", "stop"])
def test_public_names_have_docstrings(name):
    obj = getattr(tesq, name)
    assert obj.__doc__ and obj.__doc__.strip()
    assert name in pydoc.render_doc(obj)


def test_methods_have_docstrings():
    for cls, names in ((tesq.Algebra, ["read", "write", "value", "subpower", "cg",
                                       "congruence_lattice", "type", "labels", "type_set",
                                       "unary_polynomials", "minimal_sets", "factor",
                                       "centrality", "weak_centrality", "strong_centrality",
                                       "rectangular_centrality", "relation_r",
                                       "is_wexl_germ", "wexl_germs"]),
                       (tesq.Partition, ["parse", "zero", "one", "blocks", "related"]),
                       (tesq.CongruenceLattice, ["index", "upper_covers", "join", "meet",
                                                 "leq", "dot", "write"])):
        for name in names:
            assert getattr(cls, name).__doc__, f"{cls.__name__}.{name}"
    assert isinstance(tesq.__version__, str) and tesq.__version__
