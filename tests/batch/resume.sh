# Ctrl-C stops a batch with its finished rows kept and the running ones marked
# "interrupted"; a second run with the same --out runs only what is left, and a
# run of other algebras in that folder is refused.
source "$(dirname "$0")/lib.sh"
FAKE=$HERE/fake_tesq
mkdir in
for k in 01 02 03 04 05 06 07 08 09 10 11 12; do printf '2\n' > in/slow$k.alg; done
printf '%% name: {name}\n' > template.par
export FAKE_TESQ_RUNS=$WORK/runs

"$BATCH" --tesq "$FAKE" --template template.par -j 2 --out o in 2> err &
pid=$!
# Stop it once two rows are in its journal (at most 30 s on a busy machine).
for _ in $(seq 300); do
  [ "$(cat o/.batch/rows 2> /dev/null | wc -l)" -ge 2 ] && break
  sleep 0.1
done
kill -INT $pid
wait $pid
check "exit status after Ctrl-C" 130 $?
done_rows=$(tail -n +2 o/results.tsv | awk -F'\t' '$5 == "ok"' | wc -l)
stopped_rows=$(tail -n +2 o/results.tsv | awk -F'\t' '$5 == "interrupted"' | wc -l)
[ "$done_rows" -ge 1 ] && [ "$done_rows" -lt 12 ] || fail "$done_rows rows finished before the stop"
[ "$stopped_rows" -ge 1 ] && [ "$stopped_rows" -le 2 ] || fail "$stopped_rows rows interrupted"
finished_before=$(tail -n +2 o/results.tsv | awk -F'\t' '$5 == "ok" {print $2}' | sort)
: > runs

"$BATCH" --tesq "$FAKE" --template template.par -j 4 --out o in 2> err || fail "resume: exit status $?"
check "rows after resuming" 12 "$(tail -n +2 o/results.tsv | awk -F'\t' '$5 == "ok"' | wc -l)"
check "row order" "$(seq 1 12)" "$(tail -n +2 o/results.tsv | cut -f1)"
check "finished algebras were not run again" "" "$(comm -12 <(sort runs) <(printf '%s\n' "$finished_before"))"
check "every other algebra ran once" "$((12 - done_rows))" "$(sort runs | uniq | wc -l)"

# A third run finds everything done and runs nothing.
: > runs
"$BATCH" --tesq "$FAKE" --template template.par --out o in 2> err || fail "third run: exit status $?"
check "nothing to do" "0" "$(wc -l < runs)"

# Another --where on a finished batch only writes the table anew.
"$BATCH" --tesq "$FAKE" --template template.par --out o --where 'name=slow03' in 2> err ||
  fail "--where rerun: exit status $?"
check "nothing run for a new --where" "0" "$(wc -l < runs)"
check "table with the new --where" "3" "$(tail -n +2 o/results.tsv | cut -f1)"

printf '2\n' > in/slow13.alg
"$BATCH" --tesq "$FAKE" --template template.par --out o in 2> err && fail "other algebras in the same folder were accepted"
grep -q 'holds the rows of another batch' err || fail "other-batch message: $(cat err)"
finish
