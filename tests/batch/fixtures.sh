# Algebras whose congruences and type sets are known: the two-element algebras of
# each type (set 1, Z2 2, Boolean algebra 3, lattice 4, semilattice 5), the
# one-element algebra, the three-element chain lattice (congruence lattice 2x2)
# and a .ua list (Z3, the chain again, an unnamed unary algebra). Every input
# form gives the same rows; the row order is the input order at any -j.
source "$(dirname "$0")/lib.sh"
F=$HERE/fixtures

expected=$(printf '%s\n' \
  $'index\tname\tsize\tarities\tstatus\tcongruences\tprincipal\tmeet_irreducible\tbiggest_si\ttypes\tother' \
  $'1\tboolean\t2\t2,2,1\tok\t2\t2\t2\t2\t{3}\t' \
  $'2\tchain3\t3\t2,2\tok\t4\t4\t3\t2\t{4}\t' \
  $'3\tlattice\t2\t2,2\tok\t2\t2\t2\t2\t{4}\t' \
  $'4\tsemilattice\t2\t2\tok\t2\t2\t2\t2\t{5}\t' \
  $'5\tset\t2\t-\tok\t2\t2\t2\t2\t{1}\t' \
  $'6\ttrivial\t1\t-\tok\t1\t1\t1\t1\tempty\t' \
  $'7\tz2\t2\t2\tok\t2\t2\t2\t2\t{2}\t' \
  $'8\tz3\t3\t2\tok\t2\t2\t2\t3\t{2}\t' \
  $'9\tchain3\t3\t2,2\tok\t4\t4\t3\t2\t{4}\t' \
  $'10\tlist#3\t2\t1\tok\t2\t2\t2\t2\t{1}\t')

for jobs in 1 4; do
  "$BATCH" -j $jobs --out j$jobs "$F/two" "$F/list.ua" 2> err || fail "-j $jobs: exit status $?"
  check "folder and .ua at -j $jobs" "$expected" "$(without_seconds j$jobs/results.tsv)"
  [ -e j$jobs/work ] && fail "-j $jobs: work folders left without --keep"
done

# A list file (with a comment and a blank line) and the same list on standard input.
printf '# the chain and the lattice\n%s\n\n%s\n' "$F/two/chain3.alg" "$F/two/lattice.alg" > paths.txt
"$BATCH" --out list paths.txt 2> err || fail "list file: exit status $?"
"$BATCH" --out stdin - < paths.txt 2> err || fail "stdin list: exit status $?"
want=$(printf '%s\n' "$expected" | sed -n '1p;3p;4p' | awk -F'\t' 'BEGIN{OFS="\t"} NR>1{$1=NR-1} {print}')
check "list file" "$want" "$(without_seconds list/results.tsv)"
check "list on standard input" "$want" "$(without_seconds stdin/results.tsv)"

# --where keeps the matching rows, several conditions all hold.
"$BATCH" --out where --where 'types={4}' --where 'size>2' "$F/two" "$F/list.ua" 2> err
check "--where" "$(printf '%s\n' "$expected" | sed -n '1p;3p;10p')" "$(without_seconds where/results.tsv)"
"$BATCH" --out bad --where 'colour=red' "$F/two" 2> err && fail "--where on an unknown column succeeded"
grep -q "no column 'colour'" err || fail "unknown column message: $(cat err)"

# The census of the groupoids of order 2: 16 tables, of which 6 have type 1 (the
# constants, projections and negated projections), 2 type 2 (x+y, x+y+1), 6 type 3
# (the tables that make every Boolean function) and 2 type 5 (the semilattices);
# 10 of them up to isomorphism, the least table of each class kept.
"$BATCH" --all 2:2 --out census 2> err || fail "census: exit status $?"
check "census types" "$(printf '      6 {1}\n      2 {2}\n      6 {3}\n      2 {5}')" \
  "$(tail -n +2 census/results.tsv | cut -f11 | sort | uniq -c)"
check "census names" "0000 0001 0010 0011 1111" \
  "$(tail -n +2 census/results.tsv | cut -f2 | sed -n '1p;2p;3p;4p;16p' | tr '\n' ' ' | sed 's/ $//')"
"$BATCH" --all 2:2 --up-to-isomorphism --out iso 2> err || fail "iso census: exit status $?"
check "groupoids of order 2 up to isomorphism" 10 "$(tail -n +2 iso/results.tsv | wc -l)"
# 0110 (x+y) and 1001 (x+y+1) are isomorphic by swapping 0 and 1: only 0110 stays.
check "least of a class" "0110" "$(tail -n +2 iso/results.tsv | cut -f2 | grep -E '^(0110|1001)$')"

# A name that tries to leave the work folder or add parameter-file lines becomes
# a safe stem: the work folder stays under DIR/work, and {name} holds only that stem.
cat > evil.ua <<'XML'
<algebra><basicAlgebra><algName>../../x}
\end_command</algName><cardinality>2</cardinality><operations></operations></basicAlgebra></algebra>
XML
printf '%% name: {name}\n\\begin_command\n\\compute_congruence_lattice\n\\algebra_file{{algebra}}\n\\output_file{l.alg}\n\\output_file{a.con}\n\\output_file{p.con}\n\\output_file{m.con}\n\\end_command\n' > template.par
mkdir -p sub/deeper
(cd sub/deeper && "$BATCH" --out o --keep --template ../../template.par ../../evil.ua 2> err) ||
  fail "evil name: exit status $?"
check "work folders" "1___._x_end_command" "$(ls sub/deeper/o/work)"
check "name in the project" "% name: __._x_end_command" "$(head -1 sub/deeper/o/work/*/batch.par)"
check "nothing outside the batch folder" "deeper" "$(ls sub)"
check "evil name row" "ok" "$(tail -n 1 sub/deeper/o/results.tsv | cut -f5)"
finish
