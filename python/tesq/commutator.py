"""Commutator theory: the centrality conditions, R(L,R) and wexl-germs."""

from . import _tesq
from ._arguments import pairs_of, partition_labels, rows, threads_count
from .partition import Partition

__all__ = ["CentralityResult"]

_VARIANTS = {"C": 0, "CW": 1, "C*": 2, "CR": 3}


class CentralityResult:
    """The answer of a centrality check: true when the condition holds.

    When it fails, ``pattern`` names the forbidden pattern (such as "(cc,de)"),
    ``element`` is the 2x2 matrix (top-left, top-right, bottom-left, bottom-right)
    that shows it, ``term`` the term that produces the element from the generating
    rectangles, and ``congruence`` the congruence it fails for (``index``: its place
    in the list given, or None for a single congruence).
    """

    def __init__(self, variant, holds, pattern=None, element=None, term=None,
                 congruence=None, index=None):
        self.variant = variant
        self.holds = holds
        self.pattern = pattern
        self.element = element
        self.term = term
        self.congruence = congruence
        self.index = index

    def __bool__(self):
        return self.holds

    def __repr__(self):
        if self.holds:
            return f"<tesq.CentralityResult {self.variant}: holds>"
        return (f"<tesq.CentralityResult {self.variant}: fails, pattern {self.pattern} "
                f"at {self.element} for {self.congruence}>")


def _congruences(algebra, delta):
    """(single, list): one congruence, or every member of a list or lattice."""
    from .lattice import CongruenceLattice

    if isinstance(delta, CongruenceLattice):
        return None, [list(p.labels) for p in delta]
    if isinstance(delta, Partition):
        return partition_labels(delta, algebra.size, "congruence"), None
    delta = list(delta)
    if delta and all(isinstance(d, Partition) for d in delta):
        return None, [partition_labels(d, algebra.size, "congruence") for d in delta]
    return partition_labels(delta, algebra.size, "congruence"), None


def centrality_check(algebra, variant, left, right, delta, threads):
    single, many = _congruences(algebra, delta)
    found = _tesq.centrality(algebra._data, _VARIANTS[variant], pairs_of(left, algebra.size),
                             pairs_of(right, algebra.size), single, many,
                             threads_count(threads))
    holds, pattern, index, element, term = found
    if holds:
        return CentralityResult(variant, True)
    congruence = Partition._of(single if many is None else many[index])
    return CentralityResult(variant, False, pattern, tuple(element), term, congruence,
                            None if many is None else index)


def relation_r(algebra, left, right, delta, witnesses, threads):
    found = _tesq.relation_r(algebra._data, pairs_of(left, algebra.size),
                             pairs_of(right, algebra.size),
                             partition_labels(delta, algebra.size, "congruence"),
                             bool(witnesses), threads_count(threads))
    return found


def is_wexl_germ(algebra, tolerance, first, second, threads):
    germ = rows([tuple(first) + tuple(second)], 4, "germ", algebra.size)[0]
    return _tesq.is_wexl_germ(algebra._data, pairs_of(tolerance, algebra.size), germ,
                              threads_count(threads))


def wexl_germs(algebra, tolerance, relation, threads):
    found = _tesq.wexl_germs(algebra._data, pairs_of(tolerance, algebra.size),
                             rows(relation, 2, "pair", algebra.size), threads_count(threads))
    return [((u1, v1), (u2, v2)) for u1, v1, u2, v2 in found]
