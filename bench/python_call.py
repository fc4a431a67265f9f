#!/usr/bin/env python3
"""The cost of a computation through the Python module against the same computation
through the program tesq (a whole process: start, read the files, compute, write the
files), on the same machine in one run.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_call.py build/tesq

Workloads: Cg(0,1) of S3 (a tiny call: the fixed cost of each path); the congruence
lattice of the product of three 5-element chains (125 elements, 4096 congruences);
the lattice and the labels of S3 x S x B (24 elements, 24 congruences) from the
example project examples/lattice. Each figure is the best of several repetitions.
"""

import itertools
import os
import subprocess
import sys
import tempfile
import time

import tesq

LATTICE_BLOCK = ("\\begin_command\n\\compute_congruence_lattice\n\\algebra_file{a.alg}\n"
                 "\\output_file{lat.alg}\n\\output_file{all.con}\n\\output_file{pri.con}\n"
                 "\\output_file{mi.con}\n\\end_command\n")
LABEL_BLOCK = ("\\begin_command\n\\label_congruence_lattice\n\\algebra_file{a.alg}\n"
               "\\conlist_file{all.con}\n\\output_file{a.typ}\n\\end_command\n")
CG_BLOCK = ("\\begin_command\n\\generate_congruence\n\\algebra_file{a.alg}\n"
            "\\vectorlist_file{pair.p1}\n\\output_file{cg.con}\n\\end_command\n")


def best(repeats, function):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return min(times)


def process_time(program, folder, blocks, repeats):
    with open(os.path.join(folder, "p.par"), "w") as par:
        par.write(blocks)

    def run():
        subprocess.run([program, "p", "0"], cwd=folder, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    return best(repeats, run)


def s3():
    perms = list(itertools.permutations(range(3)))
    compose = lambda a, b: perms.index(tuple(perms[a][perms[b][i]] for i in range(3)))
    return tesq.Algebra(6, [compose])


def chain_product(sizes):
    elements = list(itertools.product(*[range(s) for s in sizes]))
    number = {e: k for k, e in enumerate(elements)}
    join = lambda a, b: number[tuple(map(max, elements[a], elements[b]))]
    meet = lambda a, b: number[tuple(map(min, elements[a], elements[b]))]
    return tesq.Algebra(len(elements), [join, meet])


def example_product(root):
    folder = os.path.join(root, "examples", "lattice")
    parts = [tesq.Algebra.read(os.path.join(folder, f))
             for f in ("s3.alg", "semilattice2.alg", "boolean2.alg")]
    return tesq.product(*parts)


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/tesq")
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    tesq.set_threads(1)
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        A = s3()
        A.write(os.path.join(folder, "a.alg"))
        tesq.write_vectors(os.path.join(folder, "pair.p1"), [(0, 1)])
        rows.append(("S3: Cg(0,1)", best(200, lambda: A.cg(0, 1)),
                     process_time(program, folder, CG_BLOCK, 20)))
        B = chain_product((5, 5, 5))
        B.write(os.path.join(folder, "a.alg"))
        rows.append(("chains555: Con(A)", best(5, B.congruence_lattice),
                     process_time(program, folder, LATTICE_BLOCK, 5)))
        C = example_product(root)
        C.write(os.path.join(folder, "a.alg"))
        rows.append(("S3 x S x B: Con(A) + labels",
                     best(20, lambda: C.labels(C.congruence_lattice())),
                     process_time(program, folder, LATTICE_BLOCK + LABEL_BLOCK, 20)))
    print(f"{'workload':32} {'python call':>12} {'tesq process':>13} {'ratio':>7}")
    for name, call, whole in rows:
        print(f"{name:32} {call * 1000:10.3f} ms {whole * 1000:10.3f} ms {whole / call:7.1f}")


if __name__ == "__main__":
    main()
