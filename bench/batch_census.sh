#!/usr/bin/env bash
# Census benchmark of tesq-batch: every groupoid of order 3 (--all 3:2, 19,683
# algebras) with the default template, at the given job counts (default 8).
#
#   bash bench/batch_census.sh BUILD_DIR [JOBS...]
#
# For each job count it prints the wall time and rows per second, and the batch
# machinery's overhead per algebra: the slot time not spent inside a child,
# (jobs x wall - sum of the seconds column) / rows. Then, with /bin/true in
# place of tesq, the cost of one algebra's round trip (folder, files, process,
# row) on its own, at one job. The machine load is printed first: compare only
# figures of one run.
set -eu
build=$1
shift
jobs_list=("$@")
[ ${#jobs_list[@]} -gt 0 ] || jobs_list=(8)
batch=$build/tesq-batch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "load: $(uptime)"
for jobs in "${jobs_list[@]}"; do
  start=$(date +%s.%N)
  "$batch" --all 3:2 -j "$jobs" --no-progress --out "$work/j$jobs" 2> /dev/null
  end=$(date +%s.%N)
  awk -F'\t' -v jobs="$jobs" -v wall="$(echo "$end - $start" | bc -l)" '
    NR > 1 { rows++; child += $6; if ($5 != "ok") bad++ }
    END {
      printf "census 3:2  -j %-2d  %d rows (%d not ok)  %.2f s  %.0f rows/s  child %.2f ms/row  overhead %.3f ms/row\n",
             jobs, rows, bad, wall, rows / wall, 1000 * child / rows, 1000 * (jobs * wall - child) / rows
    }' "$work/j$jobs/results.tsv"
done
start=$(date +%s.%N)
"$batch" --all 3:2 -j 1 --no-progress --tesq /bin/true --out "$work/true" 2> /dev/null
end=$(date +%s.%N)
echo "round trip with /bin/true, -j 1: $(echo "($end - $start) * 1000 / 19683" | bc -l | cut -c1-5) ms/row"
