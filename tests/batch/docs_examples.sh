# The census example of docs/batch.md, run as it is written there.
source "$(dirname "$0")/lib.sh"
"$BATCH" --all 2:2 --up-to-isomorphism --out groupoids2 2> err || fail "exit status $?"
check "summary line" "tesq-batch: 10 of 10 algebra(s) done, 0 not ok; table groupoids2/results.tsv" "$(cat err)"
check "type sets" "$(printf '      5 {1}\n      1 {2}\n      3 {3}\n      1 {5}')" \
  "$(tail -n +2 groupoids2/results.tsv | cut -f11 | sort | uniq -c)"
"$BATCH" --merge --where 'types={2}' groupoids2/results.tsv > abelian.tsv || fail "merge: exit status $?"
check "abelian class" \
  "$(printf 'index\tname\tsize\tarities\tstatus\tcongruences\tprincipal\tmeet_irreducible\tbiggest_si\ttypes\tother\n7\t0110\t2\t2\tok\t2\t2\t2\t2\t{2}\t')" \
  "$(without_seconds abelian.tsv)"
finish
