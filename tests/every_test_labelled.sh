#!/usr/bin/env bash
# Every test of the build carries the label quick or slow, so that `ctest -L quick`
# and `ctest -L slow` together run everything.
#
#   every_test_labelled.sh <build folder>
set -u
cd "$1" || exit 1
listing=$(ctest -N -LE '^(quick|slow)$') || { echo "ctest -N failed"; exit 1; }
if ! printf '%s\n' "$listing" | grep -qx 'Total Tests: 0'; then
  echo "tests without the label quick or slow:"
  printf '%s\n' "$listing" | grep 'Test *#'
  exit 1
fi
