"""Partitions of {0, ..., n-1}: the congruences and equivalence relations of tesq."""

import operator
import re

__all__ = ["Partition"]


def _least_elements(labels):
    """The least-element form of a labelling: entry i is the least j with the label of i."""
    first = {}
    out = []
    for i, label in enumerate(labels):
        out.append(first.setdefault(label, i))
    return tuple(out)


class Partition:
    """A partition of {0, ..., n-1}.

    Build one from its text form ``Partition("|0-2|1|")`` (as ``str`` and ``repr``
    show it), from a label vector (equal labels mean one block)::

        Partition([0, 1, 0])            # |0-2|1|

    from a list of blocks (elements in no block become singletons)::

        Partition([[0, 2], [1]])        # |0-2|1|
        Partition([[0, 2]], size=4)     # |0-2|1|3|

    or from its text form with ``Partition.parse("|0-2|1|")``. Partitions compare
    equal when they have the same blocks; ``p <= q`` says that every block of p lies
    in a block of q; ``p | q`` and ``p & q`` are the join and the meet.
    """

    __slots__ = ("_labels",)

    def __init__(self, data, size=None):
        if isinstance(data, str):
            self._labels = Partition.parse(data)._labels
            if size is not None and size != len(self._labels):
                raise ValueError(f"{data!r} is a partition of {len(self._labels)} elements")
            return
        data = list(data)
        if data and all(isinstance(b, (list, tuple, set, frozenset, range)) for b in data):
            self._labels = self._from_blocks(data, size)
            return
        if any(isinstance(b, (list, tuple, set, frozenset, range)) for b in data):
            raise TypeError("a partition is a label vector or a list of blocks, not a mixture")
        labels = [operator.index(x) for x in data]
        if size is not None and size != len(labels):
            raise ValueError(f"{len(labels)} labels given for a partition of {size} elements")
        self._labels = _least_elements(labels)

    @staticmethod
    def _from_blocks(blocks, size):
        elements = [operator.index(x) for block in blocks for x in block]
        if any(x < 0 for x in elements):
            raise ValueError("the elements of a partition are 0, 1, ...")
        if len(set(elements)) != len(elements):
            raise ValueError("an element lies in two blocks")
        n = size if size is not None else (max(elements) + 1 if elements else 0)
        if elements and max(elements) >= n:
            raise ValueError(f"an element lies outside 0..{n - 1}")
        labels = list(range(n))
        for block in blocks:
            block = sorted(operator.index(x) for x in block)
            for x in block:
                labels[x] = block[0]
        return tuple(labels)

    @classmethod
    def _of(cls, labels):
        """A partition from a least-element vector (no checks)."""
        p = cls.__new__(cls)
        p._labels = tuple(labels)
        return p

    @classmethod
    def parse(cls, text):
        """The partition of a text form such as ``|0-2|1|`` (spaces are ignored)."""
        text = re.sub(r"\s", "", text)
        if not re.fullmatch(r"\|(?:\d+(?:-\d+)*\|)*", text):
            raise ValueError(f"not the text form of a partition: {text!r}")
        blocks = [[int(x) for x in b.split("-")] for b in text.strip("|").split("|") if b]
        return cls(blocks) if blocks else cls([])

    @classmethod
    def zero(cls, n):
        """The partition of n elements into singletons (the zero congruence)."""
        return cls._of(range(n))

    @classmethod
    def one(cls, n):
        """The partition of n elements into one block (the full congruence)."""
        return cls._of([0] * n)

    @property
    def size(self):
        """The number of elements n."""
        return len(self._labels)

    @property
    def labels(self):
        """The least-element form: entry i is the least element of the block of i."""
        return self._labels

    def blocks(self):
        """The blocks as lists, in the order of their least elements."""
        blocks = {}
        for i, least in enumerate(self._labels):
            blocks.setdefault(least, []).append(i)
        return list(blocks.values())

    @property
    def block_count(self):
        """The number of blocks."""
        return sum(1 for i, least in enumerate(self._labels) if i == least)

    def related(self, a, b):
        """True when a and b lie in one block."""
        return self._labels[a] == self._labels[b]

    def pairs(self):
        """Every pair (a, b) of the equivalence relation, in lexicographic order."""
        return [(a, b) for a in range(self.size) for b in range(self.size) if self.related(a, b)]

    def __len__(self):
        return len(self._labels)

    def __getitem__(self, i):
        return self._labels[i]

    def __iter__(self):
        return iter(self._labels)

    def __str__(self):
        return "|" + "".join(self._block_text(b) + "|" for b in self.blocks())

    @staticmethod
    def _block_text(block):
        return "-".join(str(x) for x in block)

    def __repr__(self):
        return f"Partition('{self}')"

    def __eq__(self, other):
        if not isinstance(other, Partition):
            return NotImplemented
        return self._labels == other._labels

    def __hash__(self):
        return hash(self._labels)

    def _check_size(self, other):
        if not isinstance(other, Partition):
            raise TypeError("a partition is compared only with a partition")
        if other.size != self.size:
            raise ValueError("the partitions are on sets of different sizes")

    def __le__(self, other):
        self._check_size(other)
        return all(other._labels[i] == other._labels[least] for i, least in enumerate(self._labels))

    def __lt__(self, other):
        return self <= other and self != other

    def __ge__(self, other):
        return other <= self

    def __gt__(self, other):
        return other < self

    def __or__(self, other):
        self._check_size(other)
        parent = list(range(self.size))

        def root(x):
            while parent[x] != x:
                parent[x] = parent[parent[x]]
                x = parent[x]
            return x

        for labels in (self._labels, other._labels):
            for i, least in enumerate(labels):
                a, b = root(i), root(least)
                if a != b:
                    parent[max(a, b)] = min(a, b)
        return Partition._of(root(i) for i in range(self.size))

    def __and__(self, other):
        self._check_size(other)
        return Partition._of(_least_elements(zip(self._labels, other._labels)))
