#!/usr/bin/env bash
# Runs every end-to-end case with TESQ_THREADS set to 1, 2 and 8: each must give
# exactly its expected bytes at every thread count.
#
#   e2e_threads.sh <tesq binary> <tests folder>
set -u
tesq=$1
tests=$2
fail=0
cases=0
while IFS= read -r -d '' cmd; do
  case_dir=$(dirname "$cmd")
  cases=$((cases + 1))
  for threads in 1 2 8; do
    if ! out=$(TESQ_THREADS=$threads "$tests/run_case.sh" "$tesq" "$case_dir" 2>&1); then
      echo "FAILED with TESQ_THREADS=$threads: ${case_dir#"$tests"/}"
      printf '%s\n' "$out" | head -20
      fail=1
    fi
  done
done < <(find "$tests/e2e" -name cmd -print0 | sort -z)
echo "$cases cases at 1, 2 and 8 threads"
[ "$cases" -gt 0 ] || fail=1
exit $fail
