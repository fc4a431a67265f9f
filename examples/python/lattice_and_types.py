"""Con(S3) and Con(Z2 x Z2) with their tame congruence types, and a picture.

    PYTHONPATH=build/python python3 examples/python/lattice_and_types.py [folder]

S3 is built from a Python function (composition of permutations), Z2 from its value
table and Z2 x Z2 as a direct product. The labelled Hasse diagram of Con(S3) is
written to <folder>/s3_lattice.svg (default: the folder of this script) when tesq was
built with Graphviz.
"""
import itertools
import pathlib
import sys

import tesq

# S3: the permutations of {0, 1, 2}; element 0 is the identity.
perms = list(itertools.permutations(range(3)))
s3 = tesq.Algebra(6, [lambda x, y: perms.index(tuple(perms[x][i] for i in perms[y]))])
lattice = s3.congruence_lattice()
print("S3 has", len(lattice), "congruences:", ", ".join(str(p) for p in lattice))
print("principal:", lattice.principal, "meet-irreducible:", lattice.meet_irreducible)
print("covers and types:", sorted(s3.labels(lattice).items()))

# Z2 from its table (x0 changing fastest), then Z2 x Z2: Con is the lattice M3.
z2 = tesq.Algebra(2, [[0, 1, 1, 0]])
z22 = tesq.product(z2, z2)
m3 = z22.congruence_lattice()
print("Z2 x Z2 has", len(m3), "congruences; the atoms:",
      [str(m3[j]) for i, j in m3.covers if i == m3.zero])
print("join of two atoms is the top:", m3.join(1, 2) == m3.one)
print("type set:", z22.type_set(m3))

folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent
svg = lattice._repr_svg_()
if svg is not None:
    (folder / "s3_lattice.svg").write_text(svg)
