#!/usr/bin/env bash
# Runs one end-to-end case of the console program and compares everything it wrote.
#
#   run_case.sh <tesq binary> <case folder>
#
# A case folder holds
#   cmd        the command-line arguments after `tesq`, one line, split on blanks
#              (an empty file means no arguments);
#   in/        the input files (the .par and whatever it names), copied into a fresh
#              temporary directory in which tesq runs;
#   expected/  `status` (the exit status), `stdout`, `stderr`, and every file that the
#              run leaves in the directory and that is not an unchanged input file
#              (the .log, the .dat, output files). Files below expected/ may sit in
#              sub-folders that mirror the work directory.
# The case fails when any expected file differs byte for byte, when an expected file
# is missing, or when the run leaves a new or changed file that is not expected.
# Set TESQ_KEEP=1 to keep the work directory and print where it is.
set -u
tesq=$1
case_dir=$2
work=$(mktemp -d)
cleanup() { if [ "${TESQ_KEEP:-0}" = 1 ]; then echo "work directory: $work"; else rm -rf "$work"; fi; }
trap cleanup EXIT

if [ -d "$case_dir/in" ]; then cp -R "$case_dir/in/." "$work/"; fi
read -r -a args < "$case_dir/cmd" || true
(cd "$work" && "$tesq" "${args[@]}" > "$work/.stdout" 2> "$work/.stderr" < /dev/null)
status=$?

fail=0
compare() { # expected-file actual-file label
  if [ ! -e "$2" ]; then echo "MISSING: $3"; fail=1; return; fi
  if ! cmp -s "$1" "$2"; then
    echo "DIFFERS: $3"; diff -u "$1" "$2" | head -60; fail=1
  fi
}
exp=$case_dir/expected
if [ -f "$exp/status" ]; then
  want=$(tr -d '[:space:]' < "$exp/status")
  if [ "$want" != "$status" ]; then echo "DIFFERS: exit status $status, expected $want"; fail=1; fi
else
  echo "MISSING: expected/status"; fail=1
fi
printf '%s\n' "$status" > /dev/null
for stream in stdout stderr; do
  if [ -f "$exp/$stream" ]; then compare "$exp/$stream" "$work/.$stream" "$stream"
  else echo "MISSING: expected/$stream"; fail=1; fi
done

# Every file in the work directory: expected, or an unchanged input.
while IFS= read -r -d '' f; do
  rel=${f#"$work"/}
  case "$rel" in .stdout|.stderr) continue ;; esac
  if [ -e "$exp/$rel" ]; then
    compare "$exp/$rel" "$f" "$rel"
  elif [ -e "$case_dir/in/$rel" ] && cmp -s "$case_dir/in/$rel" "$f"; then
    :
  else
    echo "UNEXPECTED FILE: $rel"; fail=1
  fi
done < <(find "$work" -type f -print0)
# Every expected file must have been produced.
while IFS= read -r -d '' f; do
  rel=${f#"$exp"/}
  case "$rel" in status|stdout|stderr) continue ;; esac
  [ -e "$work/$rel" ] || { echo "MISSING: $rel"; fail=1; }
done < <(find "$exp" -type f -print0)
exit $fail
