# Three interleaved shards, merged, give the table of a single run (but for the
# seconds); the shard number may come from SLURM_ARRAY_TASK_ID.
source "$(dirname "$0")/lib.sh"
"$BATCH" --all 2:2,1 -j 4 --out single 2> err || fail "single run: exit status $?"
"$BATCH" --all 2:2,1 -j 2 --shard 1/3 --out s1 2> err || fail "shard 1: exit status $?"
SLURM_ARRAY_TASK_ID=2 "$BATCH" --all 2:2,1 -j 2 --shard 3 --out s2 2> err || fail "shard 2: exit status $?"
"$BATCH" --all 2:2,1 -j 2 --shard 3/3 --out s3 2> err || fail "shard 3: exit status $?"
check "shard 1 holds every third algebra" "1 4 7" "$(tail -n +2 s1/results.tsv | cut -f1 | head -3 | tr '\n' ' ' | sed 's/ $//')"
check "shard 2 from SLURM_ARRAY_TASK_ID" "2 5 8" "$(tail -n +2 s2/results.tsv | cut -f1 | head -3 | tr '\n' ' ' | sed 's/ $//')"
"$BATCH" --merge -o merged.tsv s3/results.tsv s1/results.tsv s2/results.tsv 2> err || fail "merge: exit status $?"
check "rows of the single run" 65 "$(wc -l < single/results.tsv)"
check "merged shards = single run" "$(without_seconds single/results.tsv)" "$(without_seconds merged.tsv)"
"$BATCH" --merge --where 'types={2}' s1/results.tsv s2/results.tsv s3/results.tsv > filtered.tsv
check "merge with --where" "$(without_seconds single/results.tsv | awk -F'\t' 'NR == 1 || $10 == "{2}"')" \
  "$(without_seconds filtered.tsv)"
"$BATCH" --merge s1/results.tsv "$HERE/fake_tesq" > /dev/null 2> err && fail "a file that is no table was merged"
SLURM_ARRAY_TASK_ID=4 "$BATCH" --all 2:2 --shard 3 --out bad 2> err && fail "task 4 of 3 was accepted"
finish
