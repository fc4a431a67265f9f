#!/usr/bin/env bash
# Signals during a long run. A first SIGINT, SIGTERM or SIGHUP, sent when the
# console shows that a phase has begun, ends the run at its next checkpoint: the
# last line of the log and of standard error is "Calculation interrupted.", the
# exit status 1, and no temporary file is left. A second signal sent while the
# lattice file is being written ends the run at once, also with status 1 and
# without a temporary file. A closed pipe on standard output and a file-size
# limit no longer kill the run: it goes on, and a write that fails is reported.
#
#   signals.sh <tesq binary>
set -u
tesq=$1
command -v stdbuf > /dev/null || { echo "stdbuf (coreutils) is missing"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/long_run_fixture.sh"
. "$here/safety_support.sh"

interrupted=$'\n!! Calculation interrupted.\n'

no_temporary_files() { # label
  local left
  left=$(find . -name '.tesq-*' | head -5)
  [ -z "$left" ] || complain "$1: temporary files left: $left"
}

# Each moment: the console text that shows the phase has begun, and the signal.
moments=(
  "Generating all principal congruences.|INT"
  "Generating all joins of principal congruences.|TERM"
  "Computing all meets.|HUP"
  "Writing algebra to \`l.alg'.|INT"
  "Brellin's routine invoked.|TERM"
)
for moment in "${moments[@]}"; do
  marker=${moment%|*}
  signal=${moment##*|}
  label="SIG$signal at '$marker'"
  rm -rf ./* ./.tesq-* 2> /dev/null
  write_long_project
  start_run 2
  wait_for "$marker" || { fail=1; continue; }
  kill -s "$signal" "$run_pid"
  wait_end
  [ "$status" = 1 ] || complain "$label: exit status $status, expected 1"
  ends_with p.log "$interrupted" || complain "$label: the log ends with: $(tail -c 80 p.log)"
  ends_with console.err "$interrupted" ||
    complain "$label: standard error ends with: $(tail -c 80 console.err)"
  [ "$(grep -c 'Calculation' console.err)" = 1 ] || complain "$label: more than one final line"
  no_temporary_files "$label"
  [ ! -e s.p1 ] || complain "$label: the endless subpower was written"
done

# A second signal while the lattice file is written: the run ends at once.
rm -rf ./* ./.tesq-* 2> /dev/null
write_long_project
start_run 1
seen=0
for ((tries = 0; tries < 6000; tries++)); do
  if compgen -G '.tesq-lattice-*' > /dev/null; then seen=1; break; fi
  kill -0 "$run_pid" 2> /dev/null || break
  sleep 0.001
done
kill -s TERM "$run_pid"
kill -s TERM "$run_pid" 2> /dev/null
wait_end
[ "$status" = 1 ] || complain "second signal: exit status $status, expected 1"
no_temporary_files "second signal"
[ "$seen" = 1 ] || echo "note: the lattice file was written before it could be seen"

# Standard output is a pipe whose reader has gone: every console write fails,
# and the run still does all its blocks.
rm -rf ./* 2> /dev/null
printf '1\n1\n0\n' > one.alg
printf '1,1\n\n0\n' > g.p1
: > p.par
for ((b = 1; b <= 30; b++)); do
  printf '%s\n' '\begin_command' '\generate_subalgebra' '\algebra_file{one.alg}' \
    '\vectorlist_file{g.p1}' "\\output_file{s$b.p1}" '\end_command' >> p.par
done
exec {closed}> >(exit 0)
wait $! 2> /dev/null || sleep 0.5
"$tesq" p 1 >&$closed 2> err
status=$?
exec {closed}>&-
[ "$status" = 0 ] || complain "closed pipe: exit status $status, expected 0"
[ "$(ls s*.p1 | wc -l)" = 30 ] || complain "closed pipe: only $(ls s*.p1 | wc -l) of 30 outputs"
ends_with p.log $'\n o Calculation terminated succesfully.\n' ||
  complain "closed pipe: the log ends with: $(tail -c 80 p.log)"

# A file-size limit of 1 MB: the 100 MB lattice file cannot be written; the
# writer says so and the run ends on error instead of being killed.
rm -rf ./* 2> /dev/null
write_long_project
sed -i '9,$d' p.par
(ulimit -f 1024; exec "$tesq" p 1 > out 2> err)
status=$?
[ "$status" = 1 ] || complain "file-size limit: exit status $status, expected 1"
grep -qF $'\n!! Error writing file.' err || complain "file-size limit: no 'Error writing file.'"
ends_with err $'\n!! Calculation terminated on error.\n' ||
  complain "file-size limit: standard error ends with: $(tail -c 80 err)"
[ ! -e l.alg ] || complain "file-size limit: a partial lattice file is left"
no_temporary_files "file-size limit"
exit $fail
