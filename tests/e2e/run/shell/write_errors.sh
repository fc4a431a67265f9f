#!/usr/bin/env bash
# Log and results files on a full device (/dev/full, through a link named
# p.log or p.dat): the failure is reported once per file, and the run ends with
# "Calculation terminated on error." and exit status 1, never as a success. The
# other file and the output files are written as usual.
#
#   write_errors.sh <tesq binary>
set -u
tesq=$1
[ -c /dev/full ] || { echo "no /dev/full"; exit 77; }
. "$(cd "$(dirname "$0")" && pwd)/safety_support.sh"
on_error=$'\n!! Calculation terminated on error.\n'

# The identity on five elements: 52 congruences, a log of some 100 kB at
# verbosity 3, and result lines at depth 1.
printf '5\n1\n0 1 2 3 4\n' > set5.alg
printf '%s\n' '\begin_command' '\compute_congruence_lattice' '\algebra_file{set5.alg}' \
  '\output_file{l.alg}' '\output_file{l.con}' '\output_file{p.con}' '\output_file{m.con}' \
  '\end_command' > p.par

# Results on the full device; the log is fine. The results are small enough to
# fail only at the final flush, which used to go unchecked.
ln -s /dev/full p.dat
"$tesq" p 1 > out 2> err
status=$?
[ "$status" = 1 ] || complain "results: exit status $status, expected 1"
[ "$(grep -c 'Error writing result file.' err)" = 1 ] || complain "results: not reported once: $(cat err)"
grep -q 'Error writing log file.' err && complain "results: a log error was reported"
ends_with err "$on_error" || complain "results: standard error ends with $(tail -c 60 err)"
ends_with p.log $'\n!! Error writing result file.'"$on_error" ||
  complain "results: the log ends with $(tail -c 80 p.log)"
[ "$(grep -c "^," l.con)" = 52 ] || complain "results: the congruences were not written"
rm -f p.dat p.log l.alg l.con p.con m.con

# The log on the full device at verbosity 3: thousands of lines fail, one report.
ln -s /dev/full p.log
"$tesq" p 3 > out 2> err
status=$?
[ "$status" = 1 ] || complain "log: exit status $status, expected 1"
[ "$(grep -c 'Error writing log file.' err)" = 1 ] || complain "log: reported $(grep -c 'Error writing log file.' err) times"
ends_with err "$on_error" || complain "log: standard error ends with $(tail -c 60 err)"
grep -qF "The congruence lattice has 52 element(s)." p.dat || complain "log: results missing"
[ "$(grep -c "^," l.con)" = 52 ] || complain "log: the congruences were not written"
exit $fail
