# Shared by the command-line tests of tesq-batch. Each test is run as
#   bash TEST.sh TESQ_BATCH TESQ TEST_DIR MPI_BUILT(yes|no) TESQ_CONVERT(path|none)
# and works in a temporary folder of its own, removed at the end.
set -u
BATCH=$1
TESQ=$2
HERE=$3
MPI_BUILT=$4
CONVERT=$5
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# check DESCRIPTION EXPECTED ACTUAL
check() {
  if [ "$2" != "$3" ]; then
    fail "$1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | head -20
  fi
}

# A table without its seconds column (the one column that differs between runs).
without_seconds() { cut -f1-5,7- "$1"; }

finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}
