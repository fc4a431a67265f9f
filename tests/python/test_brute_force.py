"""The module against brute force on small random algebras (fixed seed, n <= 4, arity
<= 2): congruences as all compatible partitions, Cg as the least one holding the pair,
the lattice order and operations, subpowers and unary polynomials as naive closures.
A failing case prints the algebra's tables, ready to become a fixture."""
import functools
import itertools
import operator
import random

import pytest

import tesq


def random_algebras(count=40, seed=24):
    rng = random.Random(seed)
    for _ in range(count):
        n = rng.randint(2, 4)
        arities = [rng.choice([1, 2]) for _ in range(rng.randint(1, 2))]
        yield tesq.Algebra(n, [[rng.randrange(n) for _ in range(n ** r)] for r in arities])


def all_partitions(n):
    for labels in itertools.product(range(n), repeat=n):
        if all(labels[i] <= max(labels[:i], default=-1) + 1 for i in range(n)):
            yield tesq.Partition(labels)


def compatible(algebra, p):
    n = algebra.size
    for k, r in enumerate(algebra.arities):
        for xs in itertools.product(range(n), repeat=r):
            for ys in itertools.product(range(n), repeat=r):
                if all(p.related(x, y) for x, y in zip(xs, ys)) and \
                        not p.related(algebra.value(k, *xs), algebra.value(k, *ys)):
                    return False
    return True


def closure(algebra, vectors):
    found = set(vectors)
    while True:
        new = set()
        for k, r in enumerate(algebra.arities):
            for args in itertools.product(found, repeat=r):
                v = tuple(algebra.value(k, *column) for column in zip(*args))
                if v not in found:
                    new.add(v)
        if not new:
            return found
        found |= new


@pytest.mark.parametrize("algebra", list(random_algebras()), ids=repr)
def test_lattice_against_all_compatible_partitions(algebra):
    n = algebra.size
    congruences = [p for p in all_partitions(n) if compatible(algebra, p)]
    lattice = algebra.congruence_lattice()
    assert sorted(map(str, lattice)) == sorted(map(str, congruences)), algebra.tables
    for a, b in itertools.combinations(range(n), 2):
        expected = functools.reduce(operator.and_, [p for p in congruences
                                                    if p.related(a, b)])
        assert algebra.cg(a, b) == expected, (algebra.tables, a, b)
    principal = {tesq.Partition.zero(n)} | {algebra.cg(a, b)
                                            for a, b in itertools.combinations(range(n), 2)}
    assert {lattice[i] for i in lattice.principal} == principal
    m = len(lattice)
    covers = [(i, j) for i in range(m) for j in range(m)
              if lattice[i] < lattice[j] and
              not any(lattice[i] < lattice[k] < lattice[j] for k in range(m))]
    assert lattice.covers == covers
    assert lattice.meet_irreducible == [i for i in range(m)
                                        if sum(1 for c in covers if c[0] == i) <= 1]
    for i, j in itertools.product(range(m), repeat=2):
        assert lattice.join(i, j) == lattice.index(lattice[i] | lattice[j])
        assert lattice.meet(i, j) == lattice.index(lattice[i] & lattice[j])
        assert lattice.leq(i, j) == (lattice[i] <= lattice[j])


@pytest.mark.parametrize("algebra", list(random_algebras(20, seed=7)), ids=repr)
def test_subpower_and_unary_polynomials_against_naive_closure(algebra):
    n = algebra.size
    rng = random.Random(n * 31 + len(algebra.arities))
    generators = list({tuple(rng.randrange(n) for _ in range(3)) for _ in range(2)})
    found = algebra.subpower(generators)
    assert found[:len(generators)] == generators
    assert len(found) == len(set(found))
    assert set(found) == closure(algebra, generators), algebra.tables
    identity = tuple(range(n))
    constants = [(c,) * n for c in range(n)]
    polynomials = algebra.unary_polynomials()
    assert polynomials[:n + 1] == [identity] + constants
    assert set(polynomials) == closure(algebra, [identity] + constants)
    idempotent = [p for p in polynomials if all(p[p[x]] == p[x] for x in range(n))]
    assert algebra.unary_polynomials(idempotent=True) == idempotent
