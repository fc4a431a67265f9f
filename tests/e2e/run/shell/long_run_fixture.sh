# Sourced by the signal and lock tests: writes a project p.par into the current
# folder whose first block computes the congruence lattice of a 90-element
# permutation algebra (three 30-cycles: 3540 congruences, a lattice file of about
# 100 MB), and whose second block generates a subpower that never ends by itself
# (the 9-ary parity on 30 generators in A^8: 30^9 tuples in its first pass). So
# a stop at any moment of the run is seen at a checkpoint, and a run that is not
# stopped never ends.
#
# start_run <verbosity> starts tesq in the background with unbuffered standard
# output (console.out, console.err; its pid in $run_pid), so that the console shows
# each phase as it begins; wait_for <text> waits up to a minute until it does;
# wait_end waits up to a minute for the run to end (killing it otherwise) and
# leaves its exit status in $status. Job control is on, since a shell without it
# starts background commands with SIGINT ignored, and a program keeps ignoring a
# signal that was ignored when it started.
set -m

write_long_project() {
  local n=0 out="" k i
  for k in 30 30 30; do
    for ((i = 0; i < k; i++)); do out+="$((n + (i + 1) % k)) "; done
    n=$((n + k))
  done
  printf '%s\n1\n%s\n' "$n" "${out% }" > cycles.alg
  {
    printf '2\n9\n'
    for ((i = 0; i < 512; i++)); do
      local x=$i bits=0
      while ((x > 0)); do bits=$((bits + (x & 1))); x=$((x >> 1)); done
      printf '%d ' $((bits % 2))
    done
    printf '\n'
  } > parity9.alg
  {
    printf '30,8\n\n'
    for ((v = 1; v <= 30; v++)); do
      local row=""
      for ((j = 0; j < 8; j++)); do row+="$(((v >> j) & 1)), "; done
      printf '%s\n' "${row%, }"
    done
  } > g.p1
  printf '%s\n' '\begin_command' '\compute_congruence_lattice' '\algebra_file{cycles.alg}' \
    '\output_file{l.alg}' '\output_file{l.con}' '\output_file{p.con}' '\output_file{m.con}' \
    '\end_command' '\begin_command' '\generate_subalgebra' '\algebra_file{parity9.alg}' \
    '\vectorlist_file{g.p1}' '\output_file{s.p1}' '\end_command' > p.par
}

start_run() {
  ASAN_OPTIONS=${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0 \
    stdbuf -o0 "$tesq" p "$1" > console.out 2> console.err < /dev/null &
  run_pid=$!
}

wait_for() {
  local tries=0
  until grep -qF -- "$1" console.out 2> /dev/null; do
    tries=$((tries + 1))
    if ((tries > 6000)) || ! kill -0 "$run_pid" 2> /dev/null; then
      echo "the run never showed: $1"
      return 1
    fi
    sleep 0.01
  done
}

wait_end() {
  local tries=0
  while kill -0 "$run_pid" 2> /dev/null && ((tries < 6000)); do
    tries=$((tries + 1))
    sleep 0.01
  done
  if kill -0 "$run_pid" 2> /dev/null; then
    echo "the run did not end within a minute"
    kill -s KILL "$run_pid"
  fi
  wait "$run_pid"
  status=$?
}
