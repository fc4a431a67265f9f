#!/usr/bin/env bash
# The build's own guard: a module compiles with the include folders of itself and
# the modules below it only, so a header of its own layer compiles and a header
# from above does not.
#
#   bash tests/layers/build_order_test.sh <c++ compiler> <build folder>
set -u
cxx=$1
inc=$2/include
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The include folders that the data module compiles with: its own and run's.
flags=(-std=c++20 -fsyntax-only -I"$inc/run" -I"$inc/data")
fail=0
printf '#include "data/data.h"\nint main() { return 0; }\n' > "$work/own.cpp"
if ! "$cxx" "${flags[@]}" "$work/own.cpp" 2> "$work/own.err"; then
  echo "FAIL: data's own header did not compile"; cat "$work/own.err"; fail=1
fi
printf '#include "closure/closure.h"\nint main() { return 0; }\n' > "$work/up.cpp"
if "$cxx" "${flags[@]}" "$work/up.cpp" 2> /dev/null; then
  echo "FAIL: data compiled with a header of closure, a module above it"; fail=1
fi
[ $fail = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
