"""tesq: finite algebras from Python.

Subpowers, congruences and the congruence lattice, products and factor algebras,
the centrality conditions of commutator theory, and tame congruence theory (unary
polynomials, minimal sets, the type of a quotient, the labelled congruence
lattice), computed by the same code as the program tesq and giving the same
answers.

    >>> import tesq
    >>> Z3 = tesq.Algebra(3, [lambda x, y: (x + y) % 3])
    >>> L = Z3.congruence_lattice()
    >>> [str(p) for p in L]
    ['|0|1|2|', '|0-1-2|']
    >>> Z3.type_set(L)
    {2}

A computation releases the GIL and can be stopped with Ctrl-C (KeyboardInterrupt)
or with tesq.stop() from another thread. A failure raises tesq.Error with the
program's error line, memory exhaustion MemoryError. The log is off unless
tesq.set_log() sends it somewhere.
"""

import os

from . import _tesq
from ._arguments import partition_labels, rows, threads_count
from .algebra import Algebra
from .commutator import CentralityResult
from .lattice import CongruenceLattice
from .partition import Partition

__version__ = _tesq.__version__
Error = _tesq.Error
TesqWarning = _tesq.TesqWarning

__all__ = [
    "Algebra", "CentralityResult", "CongruenceLattice", "Error", "Partition", "TesqWarning",
    "product", "product_congruence", "read_partitions", "read_vectors", "set_log",
    "set_threads", "stop", "subproduct", "write_labels", "write_partitions", "write_vectors",
]


def product(*algebras, threads=None):
    """The direct product of similar algebras. Its elements are the vectors of the
    product in lexicographic order (the last coordinate turns fastest): element e is
    ``P.universe[e]``."""
    if len(algebras) == 1 and not isinstance(algebras[0], Algebra):
        algebras = tuple(algebras[0])
    data, universe = _tesq.product([a._data for a in algebras], threads_count(threads))
    return Algebra._wrap(data, universe)


def subproduct(components, vectors, threads=None):
    """The algebra on a subuniverse of the product of the components: element e is
    the vector vectors[e]. The vectors must be closed under the operations (a
    subpower, say)."""
    components = list(components)
    universe = rows(vectors, len(components))
    data = _tesq.subproduct([a._data for a in components], universe, threads_count(threads))
    return Algebra._wrap(data, [tuple(v) for v in universe])


def product_congruence(universe, thetas, threads=None):
    """theta_0 x ... x theta_(k-1) restricted to the vectors of ``universe`` (a
    product's or subproduct's universe, or any list of vectors): vectors e and f are
    related when their entries at every coordinate i are related by thetas[i]. The
    result is a Partition of the universe's numbering."""
    if isinstance(universe, Algebra):
        universe = universe.universe
    universe = rows(universe)
    labels = [list(t.labels) if isinstance(t, Partition) else list(Partition(t).labels)
              for t in thetas]
    return Partition._of(_tesq.product_congruence(universe, labels, threads_count(threads)))


def read_partitions(path):
    """The partitions of a congruence-list file."""
    return [Partition._of(p) for p in _tesq.read_conlist(os.fspath(path))]


def write_partitions(path, partitions):
    """Writes partitions (all on one set) to a congruence-list file."""
    partitions = list(partitions)
    if not partitions:
        raise ValueError("a congruence-list file holds at least one partition")
    size = len(partitions[0]) if isinstance(partitions[0], Partition) else len(list(partitions[0]))
    _tesq.write_conlist(os.fspath(path), [partition_labels(p, size) for p in partitions], size)


def read_vectors(path):
    """The vectors of a vector-list file, as tuples."""
    return _tesq.read_vectors(os.fspath(path))


def write_vectors(path, vectors):
    """Writes vectors of one length to a vector-list file."""
    vectors = rows(vectors)
    if not vectors:
        raise ValueError("a vector-list file holds at least one vector")
    _tesq.write_vectors(os.fspath(path), vectors, len(vectors[0]))


def write_labels(path, labels):
    """Writes type labels ({(i, j): type}, as Algebra.labels gives them) to a
    type-label file, by lower, then upper number."""
    _tesq.write_labels(os.fspath(path), [[a, b, t] for (a, b), t in sorted(labels.items())])


def set_log(target=None, verbosity=2):
    """Where the log of later computations goes: None (off, the default), a callable
    receiving pieces of text, an object with a ``write`` method (a file or
    ``sys.stdout``), or a path (str or os.PathLike) that is appended to. Lines down to
    depth ``verbosity`` reach it, as with ``tesq <project> <verbosity>``."""
    verbosity = int(verbosity)
    if target is None:
        _tesq.set_log(None, 0)
    elif isinstance(target, (str, os.PathLike)):
        _tesq.set_log(os.fspath(target), verbosity)
    elif hasattr(target, "write"):
        _tesq.set_log(target.write, verbosity)
    elif callable(target):
        _tesq.set_log(target, verbosity)
    else:
        raise TypeError("the log goes to None, a callable, a writable object or a path")


def set_threads(threads=None):
    """The number of threads of later computations; None: TESQ_THREADS when set,
    else every hardware thread."""
    _tesq.set_threads(threads_count(threads))


def stop():
    """Asks the computation under way to stop (from any thread); it then raises
    KeyboardInterrupt."""
    _tesq.stop()
