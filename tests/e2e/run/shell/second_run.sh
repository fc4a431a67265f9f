#!/usr/bin/env bash
# A second run of a project that is running is refused before it touches any
# file: one error line, no final message, exit status 1, and the first run's log
# is not emptied. The lock goes with the run, also with a run that was killed.
#
#   second_run.sh <tesq binary>
set -u
tesq=$1
command -v stdbuf > /dev/null || { echo "stdbuf (coreutils) is missing"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/long_run_fixture.sh"
. "$here/safety_support.sh"

write_long_project
chmod 444 p.par  # a lock on a parameter file that may only be read
start_run 1
wait_for "Brellin's routine invoked." || exit 1
cp p.dat dat.before
"$tesq" p 2 > out2 2> err2
status=$?
[ "$status" = 1 ] || complain "second run: exit status $status, expected 1"
printf '\n        MORVANE\n          ---  batch version  ---\n!! %s' \
  "Project \`p' is running already: another run holds its parameter file \`p.par'." > want
cmp -s want err2 || { complain "second run: standard error differs:"; diff want err2; }
[ ! -s out2 ] || complain "second run wrote to standard output: $(cat out2)"
cmp -s dat.before p.dat || complain "second run changed the results file"
# Also through another name of the same folder.
"$tesq" "$work/./p" 2 > /dev/null 2> err3
[ $? = 1 ] && grep -q "is running already" err3 || complain "a second run by a longer name ran"

kill -s TERM "$run_pid"
wait_end
[ "$status" = 1 ] || complain "first run: exit status $status, expected 1"
# The first run's log still starts with its own first line: nobody emptied it.
[ "$(head -c 35 p.log)" = $'\n [ Computing a congruence lattice.' ] ||
  complain "the first run's log was emptied: $(head -c 80 p.log)"

# A killed run leaves no lock behind.
start_run 1
wait_for "Brellin's routine invoked." || exit 1
kill -s KILL "$run_pid"
wait_end 2> /dev/null
chmod 644 p.par
printf '' > p.par
"$tesq" p 1 > out4 2> err4
[ $? = 0 ] || complain "the run after a killed one: exit status not 0: $(cat err4)"
exit $fail
