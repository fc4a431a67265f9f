# How a run ends decides the status of its row: a time-out, a crash, a lack of
# memory and an error each cost their own row only. The child runs with
# TESQ_THREADS=1 and, with --max-memory, under that address-space limit.
source "$(dirname "$0")/lib.sh"
FAKE=$HERE/fake_tesq
mkdir in
for name in ok1 sleep2 crash3 memory4 error5 ok6; do printf '2\n' > in/$name.alg; done
printf '%% name: {name}\n' > template.par

start=$(date +%s)
"$BATCH" --tesq "$FAKE" --template template.par --timeout 1 --max-memory 512 -j 6 --out o in 2> err ||
  fail "exit status $?"
took=$(( $(date +%s) - start ))
[ $took -lt 20 ] || fail "the time-out did not stop the sleeping run (took $took s)"
check "statuses (folder in name order)" "error error memory ok ok timeout" \
  "$(tail -n +2 o/results.tsv | cut -f5 | tr '\n' ' ' | sed 's/ $//')"
row() { awk -F'\t' -v n="$1" '$2 == n' o/results.tsv; }
check "the child's environment and memory limit" \
  "threads 1, memory $((512 * 1024))" "$(row ok1 | cut -f12)"
check "crash note" "killed by signal 11 (Segmentation fault)" "$(row crash3 | cut -f12)"
check "memory note" "Not enough memory to store join_table." "$(row memory4 | cut -f12)"
check "error note" "Cannot open algebra file." "$(row error5 | cut -f12)"
check "facts of an ok row" "2" "$(row ok6 | cut -f7)"

# An unreadable algebra file is an error row of its own, the others still run.
printf '2\n2\n0\n' > in/ok0_broken.alg
"$BATCH" --tesq "$FAKE" --template template.par --out o2 in/ok0_broken.alg in/ok1.alg 2> err
check "unreadable file" "error ok" "$(tail -n +2 o2/results.tsv | cut -f5 | tr '\n' ' ' | sed 's/ $//')"
grep -q 'tesq-batch: in/ok0_broken.alg' err || fail "no message for the unreadable file: $(cat err)"

# Refused command lines.
"$BATCH" --tesq /nonexistent in 2> err && fail "a missing tesq was accepted"
grep -q 'cannot run the tesq program' err || fail "missing tesq message: $(cat err)"
"$BATCH" --all 4:2 2> err && fail "--all 4:2 (4^16 tables) was accepted"
"$BATCH" --all 7:1 --up-to-isomorphism 2> err && fail "--up-to-isomorphism on 7 elements was accepted"
"$BATCH" --tesq "$FAKE" nothing.alg 2> err && fail "a missing input was accepted"
grep -q 'nothing.alg: no such file or folder' err || fail "missing input message: $(cat err)"
finish
