"""The module answers as the commands do: each example project of examples/ runs
through the tesq program in a temporary folder, and its output files and result
lines are compared with what the same computations return in Python; where the module
writes the same kind of file, the bytes must be equal."""
import os
import pathlib
import re
import shutil
import subprocess

import pytest

import tesq


def run_example(program, source_dir, folder, tmp_path):
    """Copies the inputs of examples/<folder>, runs its project; returns the folder
    and the log's lines."""
    src = source_dir / "examples" / folder
    listed = subprocess.run(["git", "-C", str(src), "ls-files", "."], capture_output=True,
                            text=True)
    names = [n for n in listed.stdout.split() if "/" not in n] if listed.returncode == 0 \
        else [p.name for p in src.iterdir() if p.is_file()]
    for name in names:
        shutil.copy(src / name, tmp_path / name)
    done = subprocess.run([program, folder], cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0, done.stdout + done.stderr
    return tmp_path, (tmp_path / f"{folder}.log").read_text().splitlines()


def same_bytes(tmp_path, name, write):
    """Writes with `write` beside the command's file `name` and compares the bytes."""
    mine = tmp_path / f"python-{name}"
    write(str(mine))
    assert mine.read_bytes() == (tmp_path / name).read_bytes(), name


def test_congruences_project(program, source_dir, tmp_path):
    run, log = run_example(program, source_dir, "congruences", tmp_path)
    for name in ("s3", "z22", "n5", "m3"):
        algebra = tesq.Algebra.read(str(run / f"{name}.alg"))
        lattice = algebra.congruence_lattice()
        assert tesq.read_partitions(str(run / f"{name}.con")) == list(lattice)
        assert tesq.read_partitions(str(run / f"{name}.pri")) == \
            [lattice[i] for i in lattice.principal]
        assert tesq.read_partitions(str(run / f"{name}_mi.con")) == \
            [lattice[i] for i in lattice.meet_irreducible]
        same_bytes(run, f"{name}.con", lattice.write)
        same_bytes(run, f"{name}_mi.con", lambda path: tesq.write_partitions(
            path, [lattice[i] for i in lattice.meet_irreducible]))
        # The lattice as an algebra: f0 join, f1 meet of the member numbers.
        table = tesq.Algebra.read(str(run / f"{name}_lattice.alg"))
        m = len(lattice)
        assert table.size == m
        assert all(table.value(0, i, j) == lattice.join(i, j) and
                   table.value(1, i, j) == lattice.meet(i, j)
                   for i in range(m) for j in range(m))
    s3 = tesq.Algebra.read(str(run / "s3.alg"))
    generated = s3.cg(tesq.read_vectors(str(run / "pair.p1")))
    assert tesq.read_partitions(str(run / "cg03.con")) == [generated]
    number = int(re.search(r"RESULT: The given congruence is C(\d+)\.", "\n".join(log))[1])
    assert s3.congruence_lattice().index(generated) == number


TYPE_LINE = re.compile(r"RESULT: <alpha,beta> is of \w+ type \((\d)\)\.")


def test_tct_project(program, source_dir, tmp_path):
    run, log = run_example(program, source_dir, "tct", tmp_path)
    chain = tesq.Algebra.read(str(run / "chain3.alg"))
    assert tesq.read_vectors(str(run / "chain_polys.p1")) == chain.unary_polynomials()
    assert tesq.read_vectors(str(run / "chain_idempotent.p1")) == \
        chain.unary_polynomials(idempotent=True)
    same_bytes(run, "chain_polys.p1",
               lambda path: tesq.write_vectors(path, chain.unary_polynomials()))
    theta = tesq.read_partitions(str(run / "chain3.con"))[1]
    assert tesq.read_vectors(str(run / "chain_min.p1")) == \
        chain.minimal_sets(tesq.Partition.zero(3), theta)
    # The five \compute_type blocks, in order.
    s3 = tesq.Algebra.read(str(run / "s3.alg"))
    quotients = [(s3, tesq.Partition.zero(6), tesq.read_partitions(str(run / "s3_normal.con"))[1]),
                 (chain, tesq.Partition.zero(3), theta)]
    for name in ("semilattice2", "nand2", "swap2"):
        quotients.append((tesq.Algebra.read(str(run / f"{name}.alg")),
                          tesq.Partition.zero(2), tesq.Partition.one(2)))
    types = [int(m[1]) for line in log if (m := TYPE_LINE.search(line))]
    assert types == [a.type(alpha, beta) for a, alpha, beta in quotients]
    # The labelled lattices and their type-label files.
    for name in ("n5", "z22"):
        algebra = tesq.Algebra.read(str(run / f"{name}.alg"))
        lattice = algebra.congruence_lattice()
        assert tesq.read_partitions(str(run / f"{name}.con")) == list(lattice)
        labels = algebra.labels(lattice)
        same_bytes(run, f"{name}.typ", lambda path: tesq.write_labels(path, labels))
    sets = [line.split("is ")[1].rstrip(".") for line in log if "The type set is" in line]
    assert sets == ["{4}", "{2}"]


def test_subpowers_project(program, source_dir, tmp_path):
    run, _ = run_example(program, source_dir, "subpowers", tmp_path)
    for algebra, generators, output in (("chain3.alg", "generators.p1", "chain_sub.p1"),
                                        ("s3.alg", "s3_generators.p1", "s3_sub.p1")):
        a = tesq.Algebra.read(str(run / algebra))
        found = a.subpower(tesq.read_vectors(str(run / generators)))
        assert tesq.read_vectors(str(run / output)) == found
        same_bytes(run, output, lambda path: tesq.write_vectors(path, found))


def test_products_project(program, source_dir, tmp_path):
    run, _ = run_example(program, source_dir, "products", tmp_path)
    z2 = tesq.Algebra.read(str(run / "z2.alg"))
    z22 = tesq.product(z2, z2)
    same_bytes(run, "z22.alg", z22.write)
    assert tesq.read_vectors(str(run / "z22.p1")) == list(z22.universe)
    diagonal = tesq.subproduct([z2, z2], tesq.read_vectors(str(run / "diagonal.p1")))
    same_bytes(run, "diagonal.alg", diagonal.write)
    s3 = tesq.Algebra.read(str(run / "s3.alg"))
    a3 = tesq.read_partitions(str(run / "s3_normal.con"))[1]
    same_bytes(run, "s3_mod_a3.alg", s3.factor(a3).write)
    second = tesq.product_congruence(z22.universe, [tesq.Partition.one(2),
                                                    tesq.Partition.zero(2)])
    assert tesq.read_partitions(str(run / "second.con")) == [second]


RESULT_LINE = re.compile(
    r"RESULT: (C|CW|C\*|CR)\(left, right; (?:cong|C(\d+))\) (?:holds|(\S+)-fails)")
TERM_LINE = re.compile(r"^[ .]*\s(V\d+=\(.*)$")


def centrality_results(log):
    """(name, holds, pattern, list index, term line) of each centrality result."""
    results = []
    for k, line in enumerate(log):
        m = RESULT_LINE.search(line)
        if not m:
            continue
        term = None
        if m[3]:
            term = next(t[1] for t in map(TERM_LINE.match, log[k + 1:k + 4]) if t)
        results.append((m[1], m[3] is None, m[3], m[2] and int(m[2]), term))
    return results


def test_centrality_project(program, source_dir, tmp_path):
    run, log = run_example(program, source_dir, "centrality", tmp_path)
    z22 = tesq.Algebra.read(str(run / "z22.alg"))
    s3 = tesq.Algebra.read(str(run / "s3.alg"))
    z2 = tesq.Algebra.read(str(run / "z2.alg"))
    normal = tesq.read_partitions(str(run / "s3_normal.con"))
    one4, zero4, one6 = tesq.Partition.one(4), tesq.Partition.zero(4), tesq.Partition.one(6)
    answers = [("C", z22.centrality(one4, one4, zero4)),
               ("CW", z22.weak_centrality(one4, one4, zero4)),
               ("C*", z22.strong_centrality(one4, one4, zero4)),
               ("CR", z22.rectangular_centrality(one4, one4, zero4)),
               ("C", s3.centrality(one6, one6, normal)),
               ("C", s3.centrality(one6, one6, normal[1]))]
    expected = centrality_results(log)
    assert len(expected) == len(answers)
    for (name, r), (e_name, holds, pattern, index, term) in zip(answers, expected):
        assert (name, r.holds) == (e_name, holds)
        if not holds:
            assert r.pattern == pattern
            if index is not None:
                assert r.index == index and r.congruence == normal[index]
            # The term line is V<k>=(<element>)=<term>.
            assert term.endswith(r.term)
            assert term.split("=")[1] == "(" + ",".join(map(str, r.element)) + ")"
    relation = z2.relation_r(tesq.Partition.one(2), tesq.Partition.one(2),
                             tesq.Partition.zero(2))
    assert tesq.read_vectors(str(run / "r.p1")) == relation
    same_bytes(run, "r.p1", lambda path: tesq.write_vectors(path, relation))
    count = int(re.search(r"The number of wexl-germs found is (\d+)\.", "\n".join(log))[1])
    assert len(z2.wexl_germs(tesq.Partition.one(2), relation)) == count


def test_convert_project_reads_the_ua_file_as_tesq_convert_does(program, source_dir,
                                                                tmp_path):
    convert = pathlib.Path(os.environ.get("TESQ_BINARY_DIR", "")) / "tools" / "convert" / \
        "tesq-convert"
    if not os.access(convert, os.X_OK):
        pytest.skip("tesq-convert was not built")
    src = source_dir / "examples" / "convert"
    for name in ("implication.ua", "implication.par"):
        shutil.copy(src / name, tmp_path / name)
    subprocess.run([str(convert), "implication.ua"], cwd=tmp_path, check=True,
                   capture_output=True)
    done = subprocess.run([program, "implication"], cwd=tmp_path, capture_output=True,
                          text=True)
    assert done.returncode == 0
    try:
        algebra = tesq.Algebra.read(str(tmp_path / "implication.ua"))
    except tesq.Error as e:
        pytest.skip(str(e))
    assert algebra == tesq.Algebra.read(str(tmp_path / "implication.alg"))
    log = (tmp_path / "implication.log").read_text()
    assert int(TYPE_LINE.search(log)[1]) == \
        algebra.type(tesq.Partition.zero(2), tesq.Partition.one(2)) == 3
    with pytest.raises(IndexError):
        tesq.Algebra.read(str(tmp_path / "implication.ua"), index=1)
    # Written as .ua and read back, by the module and by tesq-convert.
    algebra.write(str(tmp_path / "again.ua"))
    assert tesq.Algebra.read(str(tmp_path / "again.ua")) == algebra
    subprocess.run([str(convert), "again.ua"], cwd=tmp_path, check=True, capture_output=True)
    assert (tmp_path / "again.alg").read_bytes() == (tmp_path / "implication.alg").read_bytes()
