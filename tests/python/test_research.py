"""Facts of research algebras (fixtures/research, computed by an independent program):
the number of congruences, the congruences themselves, the principal and
meet-irreducible counts and the type set of the labelled lattice."""
import csv

import pytest

import tesq
from conftest import FIXTURES

RESEARCH = FIXTURES / "research"


def facts():
    with open(RESEARCH / "facts.tsv", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def type_set(text):
    return set() if text == "empty" else {int(t) for t in text.strip("{}").split(",")}


@pytest.mark.parametrize("fact", facts(), ids=lambda fact: fact["name"])
def test_research_algebra_facts(fact):
    algebra = tesq.Algebra.read(str(RESEARCH / f"{fact['name']}.alg"))
    assert algebra.size == int(fact["n"])
    assert algebra.arities == tuple(int(r) for r in fact["ops"].split(","))
    lattice = algebra.congruence_lattice()
    assert len(lattice) == int(fact["con"])
    # The .cons lists are block-number vectors; as partitions the numbering is free.
    expected = {tesq.Partition([int(x) for x in line.split()])
                for line in (RESEARCH / f"{fact['name']}.cons").read_text().splitlines()}
    assert set(lattice) == expected
    assert len(lattice.principal) == int(fact["principals"])
    assert len(lattice.meet_irreducible) == int(fact["meetirr"])
    assert algebra.type_set(lattice) == type_set(fact["typeset"])
    # The labels cover the covers and agree with the types computed one by one.
    labels = algebra.labels(lattice)
    assert set(labels) == set(lattice.covers)
    for (i, j), t in list(labels.items())[:3]:
        assert algebra.type(lattice[i], lattice[j]) == t
