#!/usr/bin/env bash
# A project of two large closures (tests/parallel/large) at verbosity 3, so the log
# holds every vector's lines. Run once on one thread for reference, then at 2 and 8
# threads and `runs` more times at 8 threads (default 20): stdout, stderr, the exit
# status, the log, the results file and the output files must equal the reference
# byte for byte each time. Then TESQ_THREADS values that are no thread count: each
# gives one warning on stderr and in the log, and otherwise the reference bytes.
#
#   large_closure.sh <tesq binary> [runs]
set -u
tesq=$1
runs=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run <folder> <TESQ_THREADS value, or "unset">: the project in a fresh folder.
run() {
  mkdir -p "$1"
  cp "$here"/large/* "$1"/
  if [ "$2" = unset ]; then
    (cd "$1" && env -u TESQ_THREADS "$tesq" p 3 > out 2> err < /dev/null; echo $? > status)
  else
    (cd "$1" && TESQ_THREADS=$2 "$tesq" p 3 > out 2> err < /dev/null; echo $? > status)
  fi
}

fail=0
same() { # reference folder, other folder, label
  for f in status out err p.log p.dat s.p1 all.p1 idempotent.p1; do
    if ! cmp -s "$1/$f" "$2/$f"; then
      echo "DIFFERS ($3): $f"; diff <(head -c 3000 "$1/$f") <(head -c 3000 "$2/$f") | head -10; fail=1
    fi
  done
}

run "$work/ref" 1
[ "$(cat "$work/ref/status")" = 0 ] || { echo "reference run failed"; cat "$work/ref/err"; exit 1; }
grep -q "contains 8748 vector(s)" "$work/ref/p.log" || { echo "unexpected reference log"; exit 1; }
for threads in 2 8 unset; do
  run "$work/t$threads" "$threads"
  same "$work/ref" "$work/t$threads" "TESQ_THREADS=$threads"
done
for ((i = 1; i <= runs; i++)); do
  run "$work/r$i" 8
  same "$work/ref" "$work/r$i" "run $i at 8 threads"
  rm -rf "$work/r$i"
done

# Values that are no thread count: one warning, on stderr and in the log.
i=0
for bad in 0 -3 abc 2x " 4" 1025 ""; do
  i=$((i + 1))
  run "$work/bad$i" "$bad"
  for f in err p.log; do
    n=$(grep -c 'WARNING: TESQ_THREADS="' "$work/bad$i/$f")
    if [ "$n" != 1 ]; then echo "TESQ_THREADS='$bad': $n warnings in $f"; fail=1; fi
    grep -v 'WARNING: TESQ_THREADS="' "$work/bad$i/$f" > "$work/bad$i/$f.rest"
    grep -v 'WARNING: TESQ_THREADS="' "$work/ref/$f" > "$work/bad$i/$f.ref"
    cmp -s "$work/bad$i/$f.rest" "$work/bad$i/$f.ref" || { echo "TESQ_THREADS='$bad': $f differs"; fail=1; }
  done
  for f in status out p.dat s.p1 all.p1; do
    cmp -s "$work/ref/$f" "$work/bad$i/$f" || { echo "TESQ_THREADS='$bad': $f differs"; fail=1; }
  done
done
exit $fail
