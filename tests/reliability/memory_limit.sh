#!/usr/bin/env bash
# Runs computations that need more memory than an address-space limit allows
# (ulimit -v) and checks that each reports "Not enough memory ...", never aborts,
# leaves no half-written output and ends as its failure handling says:
#   - the engine on a subpower of the two-element NAND algebra in A^22 (four
#     million vectors) fails with a memory message, "Calculation terminated on
#     error." and exit status 1, and writes no output file;
#   - the congruence lattice of the 8-element set (4140 congruences): the least
#     limit under which the run succeeds is found by bisection (to 1 MB) on one
#     thread, where the address space a run takes does not depend on the machine.
#     Just below it the joins cannot be stored and the run fails, with the
#     principal congruences written and neither the lattice nor the list of all
#     congruences; under it only the lattice itself is dropped (its file is not
#     written) and the run succeeds with the congruence lists written, since
#     writing the lattice file is the last step and needs more room than the
#     joins left behind.
#
#   memory_limit.sh <tesq binary> [engine | lattice]
#
# Without the second argument both groups run.
#
# Not for sanitizer builds, whose shadow memory needs more address space than any
# useful limit.
set -u
tesq=$(realpath "$1")
group=${2:-all}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0

# The two-element algebra with NAND, and the 22 projections of A^22.
printf '2\n2\n1 1 1 0\n' > nand.alg
python3 - << 'PY' || { echo "python3 needed"; exit 1; }
k = 22
with open("proj.p1", "w") as f:
    f.write(f"{k},{k}\n\n")
    for i in range(k):
        f.write(", ".join("1" if j == i else "0" for j in range(k)) + "\n")
with open("set8.alg", "w") as f:
    f.write("8\n1\n" + " ".join(str(x) for x in range(8)) + "\n")
PY
cat > sub.par << 'PAR'
\begin_command
\generate_subalgebra
\algebra_file{nand.alg}
\vectorlist_file{proj.p1}
\output_file{s.p1}
\end_command
PAR
cat > lat.par << 'PAR'
\begin_command
\compute_congruence_lattice
\algebra_file{set8.alg}
\output_file{lat.alg}
\output_file{all.con}
\output_file{princ.con}
\output_file{mi.con}
\end_command
PAR

# run_limited <label> <limit in KB> <project> <expected status>: runs tesq with
# verbosity 1 under the limit and checks the status, the memory line on stderr and
# the final line.
run_limited() {
  local label=$1 limit=$2 project=$3 want=$4
  rm -f s.p1 lat.alg all.con princ.con mi.con
  (ulimit -v "$limit" && exec timeout 300 "$tesq" "$project" 1 > out.txt 2> err.txt < /dev/null)
  local status=$?
  if [ "$status" != "$want" ]; then
    echo "FAIL $label: exit status $status, expected $want"; tail -5 err.txt; fail=1; return
  fi
  if ! grep -q '^!! Not enough \(continuous \)\?memory' err.txt; then
    echo "FAIL $label: no \"Not enough memory\" line on stderr"; tail -5 err.txt; fail=1
  fi
  local final="!! Calculation terminated on error."
  [ "$want" = 0 ] && final=" o Calculation terminated succesfully."
  if [ "$(grep -v '^$' "$project.log" | tail -1)" != "$final" ]; then
    echo "FAIL $label: the log does not end with \"$final\""; tail -3 "$project.log"; fail=1
  fi
  echo "ok $label: $(grep '^!! Not enough' err.txt | head -1)"
}

if [ "$group" != lattice ]; then
run_limited "engine, A^22 under 200 MB" 200000 sub 1
[ -e s.p1 ] && { echo "FAIL engine: output file written"; fail=1; }
fi

if [ "$group" = engine ]; then
  [ $fail = 0 ] && echo "ok engine"
  exit $fail
fi
export TESQ_THREADS=1

# succeeds_under <limit in KB>: whether the lattice run ends with status 0.
succeeds_under() {
  rm -f lat.alg all.con princ.con mi.con
  (ulimit -v "$1" && exec timeout 300 "$tesq" lat 1 > /dev/null 2>&1 < /dev/null)
}
low=1000
high=400000
if succeeds_under $low || ! succeeds_under $high; then
  echo "FAIL lattice: not failing under $low KB or not succeeding under $high KB"; exit 1
fi
while [ $((high - low)) -gt 1000 ]; do
  middle=$(((low + high) / 2))
  if succeeds_under $middle; then high=$middle; else low=$middle; fi
done

run_limited "lattice, joins under $low KB" $low lat 1
[ -e lat.alg ] || [ -e all.con ] && { echo "FAIL lattice: lattice or congruences written"; fail=1; }
[ -s princ.con ] || { echo "FAIL lattice: principal congruences not written"; fail=1; }

run_limited "lattice, lattice dropped under $high KB" $high lat 0
[ -e lat.alg ] && { echo "FAIL lattice: the dropped lattice was written"; fail=1; }
for f in all.con princ.con mi.con; do
  [ -s $f ] || { echo "FAIL lattice: $f not written"; fail=1; }
done
if [ -s all.con ] && [ "$(wc -l < all.con)" != 4141 ]; then
  echo "FAIL lattice: all.con does not hold the 4140 partitions of 8 elements"; fail=1
fi
exit $fail
