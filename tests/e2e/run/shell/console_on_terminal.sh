#!/usr/bin/env bash
# Runs tesq under a pseudo-terminal (util-linux `script`), where standard output and
# standard error are both terminals: every console line, the always class included,
# must then arrive on standard output in order. The pty turns each line feed into
# CR LF, so carriage returns are removed before comparing.
#
#   console_on_terminal.sh <tesq binary>
set -u
tesq=$1
if ! command -v script > /dev/null; then echo "script (util-linux) is missing"; exit 77; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
: > p.par

# script's own stdout is the terminal's output; the program's stderr is a terminal
# too, so nothing may arrive on script's stderr.
script -qec "'$tesq' p abc" /dev/null < /dev/null > raw.out 2> raw.err
status=$?
tr -d '\r' < raw.out > got.out

nl=$'\n'
expected="${nl}        MORVANE${nl}          ---  batch version  ---"
expected+="${nl}!! Wrong number for verbosity level, set to 2."
expected+="${nl}!! Empty parameter file?"
expected+="${nl} o Calculation terminated succesfully.${nl}"
printf '%s' "$expected" > want.out

fail=0
if [ "$status" != 0 ]; then echo "exit status $status, expected 0"; fail=1; fi
if ! cmp -s want.out got.out; then
  echo "terminal output differs:"; diff -u want.out got.out; fail=1
fi
if [ -s raw.err ]; then echo "unexpected text on stderr:"; cat raw.err; fail=1; fi
printf '\n!! Empty parameter file?\n\n o Calculation terminated succesfully.\n' > want.log
if ! cmp -s want.log p.log; then echo "log differs:"; diff -u want.log p.log; fail=1; fi
exit $fail
