#!/usr/bin/env bash
# The layer check on small trees: a clean tree passes, and each kind of offence
# (an include upward, one sideways between siblings, a folder outside the order)
# is named with its file and line and fails the check.
set -u
check=$(dirname "$0")/check_includes.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# put <path> <text>: writes one small source file of a tree.
put() {
  mkdir -p "$(dirname "$1")"
  printf '%s\n' "$2" > "$1"
}

expect() {  # expect <name> <status> <text that stderr must hold, or empty>
  local out status
  out=$(bash "$check" "$work/$1/src" 2>&1)
  status=$?
  if [ "$status" != "$2" ]; then
    echo "FAIL $1: status $status, expected $2"; echo "$out"; fail=1
  elif [ -n "$3" ] && ! grep -qF -- "$3" <<< "$out"; then
    echo "FAIL $1: no line '$3' in"; echo "$out"; fail=1
  fi
}

put "$work/clean/src/run/run.h" '#include <cstdio>'
put "$work/clean/src/data/data.h" '#include "run/run.h"'
put "$work/clean/src/tct/tct.cpp" '#include "lattice/lattice.h"'
put "$work/clean/src/app/app.cpp" '#include "tct/tct.h"'
expect clean 0 ""

put "$work/up/src/data/data.h" '#include "run/run.h"'
put "$work/up/src/data/read.cpp" $'// reads\n#include "closure/closure.h"'
expect up 1 "src/data/read.cpp:2 includes closure/, which data may not use"

put "$work/side/src/tct/labels.cpp" '  #  include "commutator/commutator.h"'
expect side 1 "src/tct/labels.cpp:1 includes commutator/, which tct may not use"

put "$work/stray/src/extra/thing.cpp" '#include "run/run.h"'
expect stray 1 "src/extra: a folder that is not in the layer order"

[ $fail = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
