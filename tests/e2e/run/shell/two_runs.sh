#!/usr/bin/env bash
# Two runs of one project in one folder: the log file holds only the second run,
# the results file keeps what both runs appended.
#
#   two_runs.sh <tesq binary>
set -u
tesq=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0
expect() { # want-text file label
  printf '%s' "$1" > want
  if ! cmp -s want "$2"; then echo "$3 differs:"; diff -u want "$2"; fail=1; fi
}

: > p.par
"$tesq" p > out1 2> err1
[ $? = 0 ] || { echo "first run: exit status not 0"; fail=1; }
expect $'\n!! Empty parameter file?\n\n o Calculation terminated succesfully.\n' p.log "first log"
expect $'\n' p.dat "first results"

printf '%% nothing but a comment\n' > p.par
"$tesq" p 0 > out2 2> err2
[ $? = 1 ] || { echo "second run: exit status not 1"; fail=1; }
expect $'\n!! Unexpected EOF after line 1 of the parameter file.\n\n!! Calculation terminated on error.\n' \
  p.log "second log"
expect $'\n\n' p.dat "results of both runs"
exit $fail
