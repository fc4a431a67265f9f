#!/usr/bin/env bash
# Runs five end-to-end cases, one per subsystem that computes, under valgrind's
# memcheck: each must pass its ordinary comparison and memcheck must report no
# error and no definite or indirect leak (an error changes the exit status, and
# memcheck's report would show on stderr).
#
#   memcheck.sh <tesq binary> <tests/e2e folder>
set -u
tesq=$(realpath "$1")
e2e=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run_case.sh runs the program it is given; this wrapper puts memcheck in front.
cat > "$work/tesq-memcheck" << EOF2
#!/bin/sh
exec valgrind -q --tool=memcheck --error-exitcode=99 --leak-check=full \
  --errors-for-leak-kinds=definite,indirect --log-file="$work/valgrind.%p.log" "$tesq" "\$@"
EOF2
chmod +x "$work/tesq-memcheck"

cases=(
  closure/generate_unary_and_binary
  construct/direct_product
  commutator/centrality/lattice_fails
  tct/type_boolean_verbose
  tct/label_square
)
fail=0
for c in "${cases[@]}"; do
  if bash "$here/../run_case.sh" "$work/tesq-memcheck" "$e2e/$c" > "$work/out.txt" 2>&1; then
    echo "ok $c"
  else
    echo "FAIL $c"; cat "$work/out.txt"; fail=1
  fi
  for log in "$work"/valgrind.*.log; do
    [ -e "$log" ] || continue
    if [ -s "$log" ]; then echo "memcheck report for $c:"; cat "$log"; fail=1; fi
    rm -f "$log"
  done
done
exit $fail
