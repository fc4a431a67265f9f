# The rows of a .ua list agree with runs of tesq on each of its algebras alone:
# tesq-convert writes the algebras as .alg files, and the congruence count and
# type set of each single run (from its results file) must be those of its row.
source "$(dirname "$0")/lib.sh"
if [ "$CONVERT" = none ]; then
  echo "tesq-convert is not built: .ua comparison skipped"
  exit 77
fi
UA=$HERE/fixtures/list.ua
"$BATCH" --out o "$UA" 2> err || fail "batch: exit status $?"
mkdir algebras && "$CONVERT" "$UA" algebras > /dev/null 2> err || fail "tesq-convert: $(cat err)"
cat > single.par <<'PAR'
\begin_command
\compute_congruence_lattice
\algebra_file{a.alg}
\output_file{l.alg}
\output_file{all.con}
\output_file{p.con}
\output_file{m.con}
\end_command
\begin_command
\label_congruence_lattice
\algebra_file{a.alg}
\conlist_file{all.con}
\output_file{t.typ}
\end_command
PAR
single=""
# tesq-convert names the files after <algName>, the unnamed third after the list.
for name in z3 chain3 list; do
  mkdir run_$name && cp algebras/$name.alg run_$name/a.alg && cp single.par run_$name/
  (cd run_$name && TESQ_THREADS=1 "$TESQ" single > /dev/null 2>&1) || fail "tesq on $name"
  congruences=$(sed -n 's/.*The congruence lattice has \([0-9]*\) element(s)\./\1/p' run_$name/single.dat)
  types=$(sed -n 's/.*The type set is \(.*\)\.$/\1/p' run_$name/single.dat)
  single+="$congruences $types"$'\n'
done
check "three rows" 4 "$(wc -l < o/results.tsv)"
check "batch rows = single runs" "$single" "$(tail -n +2 o/results.tsv | awk -F'\t' '{print $7, $11}')"$'\n'
finish
