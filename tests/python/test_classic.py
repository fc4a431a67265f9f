"""The classic algebras: their congruence lattices and types, worked out by hand."""
import itertools
import math

import pytest

import tesq
from algebras import (N5_ORDER, S3_ELEMENTS, TWO_ELEMENT, chain, cyclic, divisors,
                      lcm, m3, modulo, n5, prime_factor_count,
                      symmetric3)


def members_by_blocks(lattice):
    """Member number of each congruence of a cyclic group, keyed by its block count."""
    return {p.block_count: i for i, p in enumerate(lattice)}


@pytest.mark.parametrize("name,build,expected_type", TWO_ELEMENT)
def test_two_element_algebras_have_their_type(name, build, expected_type):
    algebra = build()
    zero, one = tesq.Partition.zero(2), tesq.Partition.one(2)
    assert algebra.type(zero, one) == expected_type
    lattice = algebra.congruence_lattice()
    assert list(lattice) == [zero, one]
    assert lattice.covers == [(0, 1)]
    assert algebra.labels(lattice) == {(0, 1): expected_type}
    assert algebra.type_set(lattice) == {expected_type}


@pytest.mark.parametrize("n", range(1, 13))
def test_congruences_of_z_n_are_its_subgroups(n):
    algebra = cyclic(n)
    lattice = algebra.congruence_lattice()
    # One congruence per divisor d of n: x = y (mod d); every one is principal.
    assert len(lattice) == len(divisors(n))
    assert set(lattice) == {modulo(n, d) for d in divisors(n)}
    assert lattice[0] == tesq.Partition.zero(n)
    assert len(lattice.principal) == len(divisors(n))
    assert lattice.principal == list(range(len(lattice.principal)))
    # The divisor lattice: d has one upper cover per prime p with d*p | n, so d has at
    # most one exactly when n/d is 1 or a prime power, 1 + (prime factors of n) of them.
    assert len(lattice.meet_irreducible) == 1 + prime_factor_count(n)
    number = members_by_blocks(lattice)
    for d, e in itertools.product(divisors(n), repeat=2):
        assert lattice.join(number[d], number[e]) == number[math.gcd(d, e)]
        assert lattice.meet(number[d], number[e]) == number[lcm(d, e)]
        assert lattice.leq(number[d], number[e]) == (d % e == 0)
    expected_covers = sorted((number[d], number[d // p]) for d in divisors(n)
                             for p in range(2, d + 1) if d % p == 0 and
                             all(p % q for q in range(2, p)))
    assert lattice.covers == expected_covers
    assert lattice.zero == number[n] and lattice.one == number[1]
    if n > 1:
        assert algebra.type_set(lattice) == {2}
        assert set(algebra.labels(lattice)) == set(expected_covers)
    else:
        assert algebra.type_set(lattice) == set()
        assert algebra.labels(lattice) == {}


def test_s3_is_a_chain_of_three_with_affine_covers():
    algebra = symmetric3()
    assert algebra.size == 6 and algebra.arities == (2,)
    a3 = tesq.Partition([[0, 3, 4], [1, 2, 5]])
    assert [p for p in S3_ELEMENTS if sum(p[i] > p[j] for i in range(3)
                                           for j in range(i + 1, 3)) % 2 == 0] == \
        [S3_ELEMENTS[0], S3_ELEMENTS[3], S3_ELEMENTS[4]]
    # A transposition generates all of S3 as a normal subgroup, a 3-cycle A3.
    assert algebra.cg(0, 1) == tesq.Partition.one(6)
    assert algebra.cg(0, 3) == a3 == algebra.cg(0, 4)
    lattice = algebra.congruence_lattice()
    assert set(lattice) == {tesq.Partition.zero(6), a3, tesq.Partition.one(6)}
    assert len(lattice.principal) == 3 and len(lattice.meet_irreducible) == 3
    z, a, o = lattice.zero, lattice.index(a3), lattice.one
    assert lattice.covers == sorted([(z, a), (a, o)])
    assert algebra.labels(lattice) == {(z, a): 2, (a, o): 2}
    assert algebra.type(tesq.Partition.zero(6), a3) == 2
    # S3/A3 is Z2.
    assert algebra.factor(a3).tables == ((0, 1, 1, 0),)


def test_m3_is_simple_and_n5_is_subdirectly_irreducible():
    zero, one = tesq.Partition.zero(5), tesq.Partition.one(5)
    lattice = m3().congruence_lattice()
    assert list(lattice) == [zero, one]
    assert m3().type_set(lattice) == {4}

    algebra = n5()
    assert algebra.value(0, 1, 3) == 4 and algebra.value(1, 2, 3) == 0
    theta_ac = tesq.Partition.parse("|0|1-2|3|4|")
    lower = tesq.Partition([[0, 1, 2], [3, 4]])   # Cg(0, a)
    upper = tesq.Partition([[0, 3], [1, 2, 4]])   # Cg(0, b)
    assert algebra.cg(1, 2) == theta_ac
    assert algebra.cg(0, 1) == lower == algebra.cg(0, 2)
    assert algebra.cg(0, 3) == upper
    assert algebra.cg(1, 3) == one
    lattice = algebra.congruence_lattice()
    assert set(lattice) == {zero, theta_ac, lower, upper, one}
    assert len(lattice.principal) == 5
    number = {p: i for i, p in enumerate(lattice)}
    z, t, lo, up, o = (number[p] for p in (zero, theta_ac, lower, upper, one))
    assert lattice.covers == sorted([(z, t), (t, lo), (t, up), (lo, o), (up, o)])
    assert sorted(lattice.meet_irreducible) == sorted([z, lo, up, o])
    assert lattice.upper_covers(t) == sorted([lo, up])
    assert lattice.join(lo, up) == o and lattice.meet(lo, up) == t
    assert algebra.labels(lattice) == dict.fromkeys(lattice.covers, 4)
    assert algebra.type_set(lattice) == {4}
    # The order the tables came from.
    assert all(algebra.value(0, x, y) == y for x, y in N5_ORDER)


@pytest.mark.parametrize("n", [2, 3, 4, 5])
def test_chains_congruences_are_interval_partitions(n):
    algebra = chain(n)
    lattice = algebra.congruence_lattice()
    # A partition of a chain into intervals is fixed by which of the n-1 neighbours
    # x, x+1 it joins: 2^(n-1) congruences, a Boolean lattice whose n-1 coatoms and
    # top are the meet-irreducibles. Cg(a, b) collapses [a, b]: one per pair, and 0.
    assert len(lattice) == 2 ** (n - 1)
    for p in lattice:
        assert all(p[y] == p[x] for x in range(n) for y in range(x, n) for z in range(y, n)
                   if p[x] == p[z])
    assert len(lattice.principal) == n * (n - 1) // 2 + 1
    assert len(lattice.meet_irreducible) == n
    assert len(lattice.covers) == (n - 1) * 2 ** (n - 2)
    assert algebra.type_set(lattice) == {4}


def test_unary_polynomials_of_z3_and_the_chain():
    # Z3: x -> kx + c, all 9 functions; the idempotent ones are the constants and the
    # identity (k^2 = k gives k = 0 or 1, and k = 1 needs c = 0).
    polynomials = cyclic(3).unary_polynomials()
    assert polynomials[:4] == [(0, 1, 2), (0, 0, 0), (1, 1, 1), (2, 2, 2)]
    assert set(polynomials) == {tuple((k * x + c) % 3 for x in range(3))
                                for k in range(3) for c in range(3)}
    assert len(polynomials) == 9
    assert cyclic(3).unary_polynomials(idempotent=True) == polynomials[:4]
    # The chain 0 < 1 < 2: x -> (x min a) max b with b <= a, six monotone idempotents.
    polynomials = chain(3).unary_polynomials()
    assert set(polynomials) == {tuple(max(min(x, a), b) for x in range(3))
                                for a in range(3) for b in range(a + 1)}
    assert chain(3).unary_polynomials(idempotent=True) == polynomials


def test_minimal_sets_of_the_chain_and_of_z2_squared():
    # In the chain, <0, {0,1}{2}> has the one minimal set {0, 1}.
    theta = tesq.Partition.parse("|0-1|2|")
    assert chain(3).minimal_sets(tesq.Partition.zero(3), theta) == [(0, 1)]
    # The unary polynomials of Z2 x Z2 are x + c and the constants: only the
    # translations keep a pair of an atom apart, so the one minimal set is everything.
    z22 = tesq.product(cyclic(2), cyclic(2))
    assert z22.minimal_sets(tesq.Partition.zero(4), z22.cg(0, 1)) == [(0, 1, 2, 3)]


def test_subpower_of_z2_with_terms():
    algebra = cyclic(2)
    found = algebra.subpower([(0, 1), (1, 0)])
    assert found[:2] == [(0, 1), (1, 0)]
    assert sorted(found) == [(0, 0), (0, 1), (1, 0), (1, 1)]
    with_terms = algebra.subpower([(0, 1), (1, 0)], terms=True)
    assert [v for v, _ in with_terms] == found
    assert with_terms[0][1] == "G(0,1)" and with_terms[1][1] == "G(1,0)"
    # Every term evaluates to its vector.
    for vector, term in with_terms:
        assert evaluate(term, algebra) == vector


def evaluate(term, algebra):
    """The value of a term text f<k>(...)/G(...) in the power of `algebra`."""
    def parse(text, at):
        if text.startswith("G(", at):
            end = text.index(")", at)
            return tuple(int(x) for x in text[at + 2:end].split(",")), end + 1
        assert text[at] == "f"
        paren = text.index("(", at)
        op = int(text[at + 1:paren])
        at, args = paren + 1, []
        while text[at] != ")":
            value, at = parse(text, at)
            args.append(value)
            if text[at] == ",":
                at += 1
        return tuple(algebra.value(op, *column) for column in zip(*args)), at + 1

    if term.startswith("V"):  # a whole line V<k>=(...)=<term>
        term = term[term.index(")=") + 2:]
    value, end = parse(term, 0)
    assert end == len(term)
    return value


def test_products_subproducts_and_product_congruences():
    z2, z3 = cyclic(2), cyclic(3)
    product = tesq.product(z2, z3)
    assert product.size == 6
    assert product.universe == tuple(itertools.product(range(2), range(3)))
    for e, (a, b) in enumerate(product.universe):
        for f, (c, d) in enumerate(product.universe):
            assert product.universe[product.value(0, e, f)] == ((a + c) % 2, (b + d) % 3)
    # Z2 x Z3 is Z6: four congruences, all covers affine.
    lattice = product.congruence_lattice()
    assert len(lattice) == 4 and product.type_set(lattice) == {2}
    # (one, zero): equal exactly in the second component.
    theta = tesq.product_congruence(product.universe, [tesq.Partition.one(2),
                                                       tesq.Partition.zero(3)])
    assert all(theta.related(e, f) == (u[1] == v[1])
               for e, u in enumerate(product.universe) for f, v in enumerate(product.universe))
    assert theta in lattice
    assert product.factor(theta).tables == cyclic(3).tables
    # The diagonal of Z2 x Z2 is a subalgebra isomorphic to Z2.
    diagonal = tesq.subproduct([z2, z2], [(0, 0), (1, 1)])
    assert diagonal.size == 2 and diagonal.universe == ((0, 0), (1, 1))
    assert diagonal.tables == z2.tables


def test_centrality_in_groups_is_the_group_commutator():
    s3 = symmetric3()
    zero, one = tesq.Partition.zero(6), tesq.Partition.one(6)
    a3 = s3.cg(0, 3)
    # [S3, S3] = A3, [A3, A3] = 0, [S3, A3] = A3.
    assert s3.centrality(one, one, a3)
    assert s3.centrality(a3, a3, zero)
    failed = s3.centrality(one, a3, zero)
    assert not failed and not failed.holds
    assert failed.congruence == zero
    assert_shows_pattern(failed, zero)
    assert evaluate(failed.term, s3) == failed.element
    # Z2 is abelian: C(1, 1; 0) holds.
    assert cyclic(2).centrality(tesq.Partition.one(2), tesq.Partition.one(2),
                                tesq.Partition.zero(2))


def assert_shows_pattern(result, delta):
    """The failing 4-tuple has the pattern it is named by, modulo delta."""
    letters = result.pattern.replace("(", "").replace(")", "").replace(",", "")
    assert len(letters) == 4
    c = [result.element[i] for i in range(4) if letters[i] == "c"]
    assert all(delta.related(c[0], x) for x in c)
    for i in range(4):
        if letters[i] in "de":
            assert not delta.related(c[0], result.element[i])


def test_strongly_abelian_g_set_passes_all_four_conditions():
    swap = tesq.Algebra(2, [lambda x: 1 - x])
    one, zero = tesq.Partition.one(2), tesq.Partition.zero(2)
    for check in (swap.centrality, swap.weak_centrality, swap.strong_centrality,
                  swap.rectangular_centrality):
        assert check(one, one, zero).holds
    # Z2 is abelian but not strongly abelian: C holds and C* fails on a diagonal.
    z2 = cyclic(2)
    strong = z2.strong_centrality(one, one, zero)
    assert not strong and strong.pattern in {"(cd?c)", "(c?dc)", "(dcc?)", "(?ccd)"}
    assert_shows_pattern(strong, zero)


def test_centrality_over_a_list_reports_the_first_failure():
    s3 = symmetric3()
    lattice = s3.congruence_lattice()
    one = tesq.Partition.one(6)
    # C(1, 1; delta) holds for delta = A3 and 1 and fails for 0.
    result = s3.centrality(one, one, lattice)
    assert not result
    assert result.index == lattice.zero and result.congruence == lattice[lattice.zero]
    assert s3.centrality(one, one, [lattice[i] for i in range(len(lattice))
                                    if i != lattice.zero]).holds


def test_relation_r_and_wexl_germs_of_z2():
    z2 = cyclic(2)
    one, zero = tesq.Partition.one(2), tesq.Partition.zero(2)
    relation = z2.relation_r(one, one, zero)
    assert sorted(relation) == [(0, 0), (0, 1), (1, 0), (1, 1)]
    with_witnesses = z2.relation_r(one, one, zero, witnesses=True)
    assert [pair for pair, _, _ in with_witnesses] == relation
    for pair, element, term in with_witnesses:
        assert len(element) == 4 and isinstance(term, str) and term
    # No candidate is a germ (the guide works this out by hand).
    assert z2.wexl_germs(one, relation) == []
    assert not z2.is_wexl_germ(one, (1, 0), (0, 1))
