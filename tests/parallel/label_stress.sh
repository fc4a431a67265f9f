#!/usr/bin/env bash
# Congruence lattices and their labels (tests/parallel/label): S4 and the product of
# chains 4 x 4 x 3, whose covers are typed on several threads. Run on one thread for
# reference at verbosity 2 (the covers typed ahead) and 3 (typed in order), then at 2
# and 8 threads, and `runs` more times at 8 threads at verbosity 2 (default 20):
# stdout, stderr, the exit status, the log, the results file and every output file
# must equal the reference byte for byte each time.
#
#   label_stress.sh <tesq binary> [runs]
set -u
tesq=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
runs=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
outputs="status out err p.log p.dat"
for name in s4 chains443; do
  outputs="$outputs $name.typ $name.con $name.pri ${name}_lattice.alg ${name}_mi.con"
done

# run <folder> <TESQ_THREADS> <verbosity>: the project in a fresh folder.
run() {
  mkdir -p "$1"
  cp "$here"/label/* "$1"/
  (cd "$1" && TESQ_THREADS=$2 "$tesq" p "$3" > out 2> err < /dev/null; echo $? > status)
}

fail=0
same() { # reference folder, other folder, label
  for f in $outputs; do
    if ! cmp -s "$1/$f" "$2/$f"; then
      echo "DIFFERS ($3): $f"; diff <(head -c 3000 "$1/$f") <(head -c 3000 "$2/$f") | head -10; fail=1
    fi
  done
}

for level in 2 3; do
  run "$work/ref$level" 1 "$level"
  [ "$(cat "$work/ref$level/status")" = 0 ] || { echo "reference run failed"; cat "$work/ref$level/err"; exit 1; }
  grep -q "The type set is {4}." "$work/ref$level/p.dat" || { echo "unexpected reference results"; exit 1; }
  for threads in 2 8; do
    run "$work/t$threads-$level" "$threads" "$level"
    same "$work/ref$level" "$work/t$threads-$level" "TESQ_THREADS=$threads, verbosity $level"
  done
done
for ((i = 1; i <= runs; i++)); do
  run "$work/r$i" 8 2
  same "$work/ref2" "$work/r$i" "run $i at 8 threads"
  rm -rf "$work/r$i"
done
[ $fail = 0 ] && echo "labelling: the same bytes at 1, 2 and 8 threads and in $runs runs at 8 threads"
exit $fail
