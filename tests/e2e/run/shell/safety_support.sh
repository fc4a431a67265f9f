# Sourced by the shell tests of signals, locks, write errors and output names:
# moves into a fresh work folder (removed on exit, after stopping a run that is
# still going), and gives the failure record and a test for a file's last bytes.
work=$(mktemp -d)
trap 'kill "${run_pid:-}" 2> /dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0
complain() { echo "$*"; fail=1; }
ends_with() { # file text: true when the file's last bytes are the text
  cmp -s <(tail -c "${#2}" "$1") <(printf '%s' "$2")
}
