# The progress line appears on a terminal only (run under a pseudo-terminal with
# `script`), and --no-progress turns it off there too.
source "$(dirname "$0")/lib.sh"
if ! command -v script > /dev/null; then
  echo "script is missing: progress test skipped"
  exit 77
fi
script -qec "'$BATCH' --all 2:1,1 -j 2 --out tty" /dev/null > on_tty 2>&1 || fail "on a terminal: exit status $?"
grep -q '\[##############################\] 16/16 .*/s .* left  0 failed' on_tty ||
  fail "no finished progress line on the terminal: $(tr '\r' '\n' < on_tty | tail -3)"
script -qec "'$BATCH' --all 2:1,1 --no-progress --out quiet" /dev/null > quiet_tty 2>&1
grep -q 'failed' quiet_tty && fail "a progress line despite --no-progress"
"$BATCH" --all 2:1,1 --out file 2> err
check "no progress line off a terminal" "tesq-batch: 16 of 16 algebra(s) done, 0 not ok; table file/results.tsv" "$(cat err)"
finish
