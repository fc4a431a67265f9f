"""The congruence lattice of an algebra."""

import os
from collections.abc import Sequence

from . import _tesq
from ._arguments import partition_labels, rows
from .partition import Partition

__all__ = ["CongruenceLattice"]


class CongruenceLattice(Sequence):
    """Con(A) of an algebra A, from ``A.congruence_lattice()``.

    A sequence of Partitions: ``L[i]`` is the congruence Ci, numbered as the
    congruence-lattice command numbers it (the principal congruences first).
    Members are named by these numbers: ``L.join(i, j)``, ``L.meet(i, j)``,
    ``L.covers``, ``L.principal`` and ``L.meet_irreducible`` all give numbers, and
    ``L.index(p)`` is the number of a partition p. In a notebook the lattice shows
    as its Hasse diagram with every cover labelled by its type.
    """

    def __init__(self, algebra, data):
        self.algebra = algebra
        self._data = data
        self._labels_cache = None

    def __len__(self):
        return self._data.count

    def __getitem__(self, i):
        if isinstance(i, slice):
            return [self[k] for k in range(*i.indices(len(self)))]
        if i < 0:
            i += len(self)
        return Partition._of(self._data.member(i))

    def __iter__(self):
        for labels in self._data.members:
            yield Partition._of(labels)

    def __contains__(self, p):
        try:
            return self._find(p) >= 0
        except (TypeError, ValueError):
            return False

    def _find(self, p):
        return self._data.index(partition_labels(p, self._data.size))

    def index(self, p):
        """The number of the congruence p (a Partition, labels or blocks); ValueError
        when p is not a congruence of the algebra."""
        k = self._find(p)
        if k < 0:
            raise ValueError(f"{p} is not a congruence of the algebra")
        return k

    @property
    def principal(self):
        """The numbers of the principal congruences (they come first: 0, 1, ...)."""
        return list(range(self._data.principal_count))

    @property
    def meet_irreducible(self):
        """The numbers of the congruences with at most one upper cover (the top
        included), as the congruence-lattice command lists them."""
        return list(self._data.meet_irreducible)

    @property
    def covers(self):
        """Every cover (i, j), Ci -< Cj, ordered by i, then j."""
        return self._data.covers

    def upper_covers(self, i):
        """The numbers of the congruences that cover Ci, ascending."""
        return list(self._data.upper_covers(i))

    def join(self, i, j):
        """The number of Ci v Cj."""
        return self._data.join(i, j)

    def meet(self, i, j):
        """The number of Ci ^ Cj."""
        return self._data.meet(i, j)

    def leq(self, i, j):
        """True when Ci <= Cj."""
        return self._data.leq(i, j)

    @property
    def zero(self):
        """The number of the zero congruence (always 0)."""
        return self._data.zero

    @property
    def one(self):
        """The number of the full congruence."""
        return self._data.one

    def write(self, path):
        """Writes every member to a congruence-list file."""
        _tesq.write_conlist(os.fspath(path), rows(self._data.members), self._data.size)

    def __repr__(self):
        return f"<tesq.CongruenceLattice of {len(self)} congruences of {self.algebra!r}>"

    # -- pictures ------------------------------------------------------------
    def _label_rows(self):
        return [(a, b, t) for (a, b), t in self.algebra._label_rows(self, None)]

    def dot(self, labelled=True):
        """The Hasse diagram as Graphviz DOT text, the covers labelled by their types
        unless ``labelled=False``."""
        if not _tesq.has_pictures:
            raise _tesq.Error("This tesq was built without Graphviz (libgraphviz-dev).")
        return _tesq.dot(self._data, self._label_rows() if labelled else [])

    def svg(self, labelled=True):
        """The Hasse diagram as SVG text, laid out by Graphviz."""
        if not _tesq.has_pictures:
            raise _tesq.Error("This tesq was built without Graphviz (libgraphviz-dev).")
        return _tesq.svg(self._data, self._label_rows() if labelled else [])

    def _repr_svg_(self):
        """The labelled Hasse diagram, for notebooks (None without Graphviz)."""
        if not _tesq.has_pictures:
            return None
        return self.svg()
