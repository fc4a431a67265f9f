#!/usr/bin/env bash
# Command-line test of tesq-draw: usage and help, the exact error line and exit status
# of every refusal with no file left behind, the default output name, the SVG as XML
# (one node per congruence, one edge per cover, colours and labels of the type file),
# its rendering to PNG with rsvg-convert, and the ranked picture of a large lattice.
#
#   command_line_test.sh <tesq-draw binary> <fixtures folder>
# Exit 0 when all checks pass, 77 when xmllint or rsvg-convert is missing, 1 otherwise.
set -u
draw=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
fixtures=$(cd "$2" && pwd)
for tool in xmllint rsvg-convert; do
  command -v $tool > /dev/null || { echo "SKIP: $tool is not installed (libxml2-utils, librsvg2-bin)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$fixtures"/* "$work"/
cd "$work" || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# expect_refusal <name> <expected stderr line> <arguments...>: exit status 1, exactly
# that one line on stderr, nothing on stdout, and the folder unchanged.
expect_refusal() {
  local name=$1 line=$2
  shift 2
  local before after
  before=$(ls -A | sort)
  "$draw" "$@" > .out 2> .err < /dev/null
  local status=$?
  [ $status = 1 ] || bad "$name: exit status $status"
  [ "$(cat .err)" = "$line" ] || bad "$name: stderr [$(cat .err)], expected [$line]"
  [ "$(wc -l < .err)" = 1 ] || bad "$name: stderr is not one line"
  [ -s .out ] && bad "$name: stdout not empty"
  rm -f .out .err
  after=$(ls -A | sort)
  [ "$before" = "$after" ] || bad "$name: files changed: $(diff <(echo "$before") <(echo "$after") | tr '\n' ' ')"
}

# --- usage ----------------------------------------------------------------------
"$draw" --help > help.txt 2> err.txt; status=$?
[ $status = 0 ] || bad "--help: exit status $status"
head -1 help.txt | grep -qx 'Usage: tesq-draw \[--labels FILE.typ\] \[--dot F\] \[--svg F\] \[--lat F\] LATTICE-OR-CONLIST' ||
  bad "--help: first line [$(head -1 help.txt)]"
[ -s err.txt ] && bad "--help: stderr not empty"
rm -f help.txt err.txt

expect_refusal "no input" "tesq-draw: no lattice or congruence-list file given (see tesq-draw --help)"
expect_refusal "unknown option" "tesq-draw: unknown option --png (see tesq-draw --help)" --png x boolean2.con
expect_refusal "option without value" "tesq-draw: option --dot needs a file name (see tesq-draw --help)" boolean2.con --dot
expect_refusal "two inputs" "tesq-draw: more than one input file: boolean2.con and n5.alg" boolean2.con n5.alg
expect_refusal "option twice" "tesq-draw: option --svg given twice" --svg a.svg --svg b.svg boolean2.con
expect_refusal "output over input" "tesq-draw: boolean2.typ: an output file may not be an input file" \
  --labels boolean2.typ --dot boolean2.typ boolean2.con
expect_refusal "output over input by another name" "tesq-draw: ./boolean2.con: an output file may not be an input file" \
  --svg ./boolean2.con boolean2.con
expect_refusal "same output twice" "tesq-draw: x.out: named for two outputs" --dot x.out --lat x.out boolean2.con

# --- faulty inputs: nothing is written ------------------------------------------
expect_refusal "missing input" "tesq-draw: absent.con: cannot open the file (No such file or directory)" \
  --dot out.dot --svg out.svg absent.con
printf '3\n\n,0,1,2\n,0,2,3\n,1,3,3\n' > short.typ
expect_refusal "label missing" "tesq-draw: short.typ: the cover C2 -< C3 has no type label" \
  --labels short.typ --dot out.dot --svg out.svg --lat out.lat boolean2.con
printf '1\n\n,0,3,1\n' > wrong.typ
expect_refusal "label on a non-cover" "tesq-draw: wrong.typ: line 3: C0 -< C3 is not a cover of the lattice" \
  --labels wrong.typ --svg out.svg boolean2.con
expect_refusal "labels of another lattice" "tesq-draw: boolean2.typ: line 4: C0 -< C2 is not a cover of the lattice" \
  --labels boolean2.typ --svg out.svg chain3.con
printf '3,0\n,0,0,1\n,0,1,1\n,0,0,0\n' > open.con
expect_refusal "not a lattice" "tesq-draw: open.con: not a lattice: the meet of C0 and C1 is not on the list" open.con
expect_refusal "type file as input" \
  "tesq-draw: boolean2.typ: line 3: the arity of operation 0 expected, found \`,'" \
  --svg out.svg boolean2.typ
expect_refusal "unreadable labels" "tesq-draw: absent.typ: cannot open the file (No such file or directory)" \
  --labels absent.typ --lat out.lat n5.alg
expect_refusal "output folder missing" \
  "tesq-draw: no/such/dir.svg: cannot create the output file (No such file or directory)" \
  --lat ok.lat --svg no/such/dir.svg boolean2.con

mkdir folder.con
expect_refusal "folder as input" "tesq-draw: folder.con: cannot read the file (Is a directory)" folder.con
rmdir folder.con

# --- default output next to the input -------------------------------------------
mkdir sub && cp boolean2.con sub/
"$draw" sub/boolean2.con > .out 2> .err || bad "default output: exit status $?"
[ -s .err ] && bad "default output: stderr [$(cat .err)]"
[ "$(ls sub)" = "$(printf 'boolean2.con\nboolean2.svg')" ] || bad "default output: sub holds $(ls sub | tr '\n' ' ')"
rm -rf sub .out .err

# --- the .lat file of the lattice file of N5 -------------------------------------
"$draw" --lat n5.lat n5.alg || bad "n5 --lat: exit status $?"
[ "$(cat n5.lat)" = "$(printf '(\n(0 (1 2))\n(1 (3))\n(2 (4))\n(3 (4))\n(4 ())\n)')" ] || bad "n5.lat: $(cat n5.lat)"

# --- SVG: XML, nodes, edges, colours and labels ----------------------------------
# svg_check <conlist> <type file>: the SVG of the labelled lattice.
colour_of() { case $1 in 1) echo '#d62728' ;; 2) echo '#1f77b4' ;; 3) echo '#2ca02c' ;; 4) echo '#9467bd' ;; 5) echo '#ff7f0e' ;; esac; }
svg_check() {
  local con=$1 typ=$2 svg=check.svg
  "$draw" --labels "$typ" --svg $svg "$con" 2> .err || bad "$con: exit status $?"
  [ -s .err ] && bad "$con: stderr [$(cat .err)]"
  xmllint --noout $svg || { bad "$con: the SVG is not well-formed XML"; return; }
  local x="xmllint --xpath"
  local nodes edges congruences covers
  nodes=$($x 'count(//*[local-name()="g"][@class="node"])' $svg)
  edges=$($x 'count(//*[local-name()="g"][@class="edge"])' $svg)
  congruences=$(($(wc -l < "$con") - 1))
  covers=$(head -1 "$typ")
  [ "$nodes" = "$congruences" ] || bad "$con: $nodes nodes for $congruences congruences"
  [ "$edges" = "$covers" ] || bad "$con: $edges edges for $covers covers"
  for k in $(seq 0 $((congruences - 1))); do
    [ "$($x "count(//*[local-name()='g'][@class='node'][*[local-name()='title']='C$k'])" $svg)" = 1 ] ||
      bad "$con: no node C$k"
  done
  tail -n +3 "$typ" | while IFS=, read -r _ a b t; do
    local edge="//*[local-name()='g'][@class='edge'][*[local-name()='title']='C$a->C$b']"
    local stroke label fill
    stroke=$($x "string($edge//*[local-name()='path']/@stroke)" $svg)
    label=$($x "string($edge//*[local-name()='text'])" $svg)
    fill=$($x "string($edge//*[local-name()='text']/@fill)" $svg)
    [ "$stroke" = "$(colour_of "$t")" ] || echo "FAIL: $con: edge C$a->C$b stroke [$stroke] for type $t"
    [ "$label" = "$t" ] || echo "FAIL: $con: edge C$a->C$b label [$label] for type $t"
    [ "$fill" = "$(colour_of "$t")" ] || echo "FAIL: $con: edge C$a->C$b label colour [$fill] for type $t"
  done > .edges
  [ -s .edges ] && { cat .edges; fail=1; }
  rm -f .edges .err
}
svg_check boolean2.con boolean2.typ
svg_check m3_mixed.con m3_mixed.typ

# --- PNG from the SVG -------------------------------------------------------------
rsvg-convert -o check.png check.svg || bad "rsvg-convert failed"
png_size=$(od -An -tu1 -j16 -N8 check.png | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
svg_size=$(xmllint --xpath 'concat(substring-before(/*/@width,"pt")," ",substring-before(/*/@height,"pt"))' check.svg |
  awk '{w=$1*4/3; h=$2*4/3; printf "%d %d", (w==int(w))?w:int(w)+1, (h==int(h))?h:int(h)+1}')
[ "$(head -c 8 check.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || bad "check.png is not a PNG"
[ "$png_size" = "$svg_size" ] || bad "PNG is $png_size pixels, the SVG asks for $svg_size"
read -r png_w png_h <<< "$png_size"
[ "$png_w" -ge 100 ] && [ "$png_h" -ge 100 ] || bad "PNG of $png_size pixels is too small for 5 congruences"

# --- a lattice too large to draw legibly ------------------------------------------
awk 'BEGIN { m = 501; print m; for (op = 0; op < 2; op++) { print 2;
  for (b = 0; b < m; b++) for (a = 0; a < m; a++) print (op == 0) == (a > b) ? a : b } }' > chain501.alg
"$draw" --svg chain501.svg --dot chain501.dot chain501.alg > .out 2> .err || bad "chain501: exit status $?"
[ "$(cat .err)" = "tesq-draw: chain501.alg: warning: 501 elements are too many to draw legibly; drawn level by level without partition and edge labels" ] ||
  bad "chain501: stderr [$(cat .err)]"
[ "$(grep -c 'rank=same' chain501.dot)" = 501 ] || bad "chain501: not ranked"
[ "$(xmllint --xpath 'count(//*[local-name()="g"][@class="node"])' chain501.svg)" = 501 ] || bad "chain501: node count"
"$draw" --lat chain501.lat chain501.alg 2> .err || bad "chain501 --lat: exit status $?"
[ -s .err ] && bad "chain501 --lat warns: $(cat .err)"

[ $fail = 0 ] && echo "all command-line checks passed"
exit $fail
