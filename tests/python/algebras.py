"""The classic algebras of the tests, built from Python functions on range(n).

Each builder returns a tesq.Algebra whose elements are numbered as its docstring
says, so that the tests can state their expectations in those numbers.
"""
import itertools
import math


import tesq


def cyclic(n):
    """The group Z_n under addition modulo n."""
    return tesq.Algebra(n, [lambda x, y: (x + y) % n])


def chain(n):
    """The lattice 0 < 1 < ... < n-1 with join (max) and meet (min)."""
    return tesq.Algebra(n, [max, min], arities=[2, 2])


# S3 as the permutations of {0, 1, 2} in the order itertools lists them; element 0
# is the identity, the even permutations (the subgroup A3) are 0, 3 and 4.
S3_ELEMENTS = list(itertools.permutations(range(3)))


def symmetric3():
    """The group S3 under composition (p*q)(i) = p(q(i))."""
    index = {p: k for k, p in enumerate(S3_ELEMENTS)}

    def compose(x, y):
        p, q = S3_ELEMENTS[x], S3_ELEMENTS[y]
        return index[tuple(p[q[i]] for i in range(3))]

    return tesq.Algebra(6, [compose])


def lattice(n, leq):
    """The lattice on range(n) whose order is leq(x, y), with join and meet."""
    def join(x, y):
        upper = [z for z in range(n) if leq(x, z) and leq(y, z)]
        return next(z for z in upper if all(leq(z, w) for w in upper))

    def meet(x, y):
        lower = [z for z in range(n) if leq(z, x) and leq(z, y)]
        return next(z for z in lower if all(leq(w, z) for w in lower))

    return tesq.Algebra(n, [join, meet])


def m3():
    """M3: 0 the bottom, 1, 2 and 3 the atoms, 4 the top."""
    return lattice(5, lambda x, y: x == y or x == 0 or y == 4)


# N5: 0 the bottom, 1 = a < 2 = c, 3 = b, 4 the top.
N5_ORDER = {(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 4), (2, 4), (3, 4)}


def n5():
    """N5: 0 the bottom, a = 1 < c = 2, b = 3 and 4 the top."""
    return lattice(5, lambda x, y: x == y or (x, y) in N5_ORDER)


# The two-element algebras, one for each type of tame congruence theory, as
# (name, builder, type of <0, 1>).
TWO_ELEMENT = [
    ("swap (a G-set)", lambda: tesq.Algebra(2, [lambda x: 1 - x]), 1),
    ("Z2", lambda: cyclic(2), 2),
    ("nand", lambda: tesq.Algebra(2, [lambda x, y: 1 - (x & y)]), 3),
    ("lattice", lambda: chain(2), 4),
    ("semilattice max", lambda: tesq.Algebra(2, [max], arities=[2]), 5),
]


def divisors(n):
    return [d for d in range(1, n + 1) if n % d == 0]


def prime_factor_count(n):
    """The number of prime factors of n counted with multiplicity."""
    count, p = 0, 2
    while n > 1:
        while n % p == 0:
            n //= p
            count += 1
        p += 1
    return count


def modulo(n, d):
    """The congruence x = y (mod d) of Z_n, d a divisor of n."""
    return tesq.Partition([x % d for x in range(n)])


def lcm(a, b):
    return a * b // math.gcd(a, b)

