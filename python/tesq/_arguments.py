"""Conversions of the arguments users give into the plain values the extension takes."""

import inspect
import itertools
import operator

from .partition import Partition


def threads_count(threads):
    """The thread count of a call: 0 (the module's default) or a whole number >= 1."""
    if threads is None:
        return 0
    if not isinstance(threads, int) or isinstance(threads, bool) or threads < 1:
        raise ValueError("threads must be a whole number from 1 up")
    return min(threads, 1024)


def partition_labels(value, size, what="partition"):
    """The least-element labels of a Partition, a label vector or a block list of
    `size` elements."""
    if not isinstance(value, Partition):
        value = Partition(value, size=size) if _is_block_list(value) else Partition(value)
    if value.size != size:
        raise ValueError(f"the {what} is on {value.size} elements, the algebra has {size}")
    return list(value.labels)


def _is_block_list(value):
    value = list(value)
    return bool(value) and all(isinstance(b, (list, tuple, set, frozenset, range)) for b in value)


def whole(x):
    """x as an int; TypeError for anything that is not a whole number (a float among
    them), so that 1.7 is never read as 1."""
    return operator.index(x)


def rows(vectors, length=None, what="vector", bound=None):
    """A list of integer lists, each of `length` entries when it is given, every entry
    in 0..bound-1 when `bound` is given."""
    out = []
    for v in vectors:
        row = [whole(x) for x in v]
        if length is not None and len(row) != length:
            raise ValueError(f"every {what} must have {length} entries")
        if bound is not None and any(x < 0 or x >= bound for x in row):
            raise ValueError(f"an entry of a {what} lies outside 0..{bound - 1}")
        out.append(row)
    return out


def pairs_of(relation, size):
    """The pairs of a binary relation: a Partition (every pair of it) or pairs."""
    if isinstance(relation, Partition):
        if relation.size != size:
            raise ValueError(f"the relation is on {relation.size} elements, the algebra has {size}")
        return [list(p) for p in relation.pairs()]
    return rows(relation, 2, "pair", size)


def _arity_of(function):
    parameters = inspect.signature(function).parameters.values()
    positional = [p for p in parameters if p.kind in (p.POSITIONAL_ONLY, p.POSITIONAL_OR_KEYWORD)]
    if any(p.kind == p.VAR_POSITIONAL for p in parameters):
        raise ValueError("give the arity of a function of variable arity in arities=")
    return len(positional)


def _flat_arity(length, n):
    """r with n**r == length (a flat table of n == 1 is unary)."""
    if n == 1:
        if length == 1:
            return 1
        raise ValueError("a table of a one-element algebra has one value")
    r, values = 0, 1
    while values < length:
        values *= n
        r += 1
    if values != length:
        raise ValueError(f"a table of {length} values is no power of the size {n}")
    return r


def _nested_depth(table):
    depth = 0
    while isinstance(table, (list, tuple)) or hasattr(table, "ndim"):
        if hasattr(table, "ndim"):
            return depth + table.ndim
        if not table:
            break
        table = table[0]
        depth += 1
    return depth


def _values(function, n, r):
    """The flat table of `function` (index order: the first argument turns fastest)."""
    table = []
    for args in itertools.product(range(n), repeat=r):
        value = function(*reversed(args))
        table.append(whole(value))
    return table


def _check_shape(table, n, r):
    if r == 0:
        return
    if len(table) != n:
        raise ValueError(f"every level of a nested table must have {n} entries")
    for t in table:
        _check_shape(t, n, r - 1)


def _from_nested(table, n, r):
    _check_shape(table, n, r)

    def at(args):
        t = table
        for x in args:
            t = t[x]
        return t

    return _values(lambda *args: at(args), n, r)


def table_of(table, n, arity):
    """(arity, flat table) of one operation given as a flat or nested sequence, an
    array or a callable."""
    if callable(table) and not hasattr(table, "ndim"):
        r = arity if arity is not None else _arity_of(table)
        return r, _values(table, n, r)
    if hasattr(table, "ndim"):
        if table.ndim == 1:
            table = [whole(x) for x in table.tolist()]
        else:
            r = table.ndim
            if any(d != n for d in table.shape):
                raise ValueError(f"an array table must have shape ({n}, ..., {n})")
            return r, [whole(x) for x in table.transpose().reshape(-1).tolist()]
    depth = _nested_depth(table)
    if depth >= 2:
        r = depth
        if arity is not None and arity != r:
            raise ValueError(f"a nested table of depth {r} given for arity {arity}")
        return r, _from_nested(table, n, r)
    flat = [whole(x) for x in table]
    r = arity if arity is not None else _flat_arity(len(flat), n)
    return r, flat
