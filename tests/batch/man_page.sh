# Every option that tesq-batch --help lists has an entry of its own among the
# tagged paragraphs of docs/man/tesq-batch.1, so the page cannot fall behind the
# program.
source "$(dirname "$0")/lib.sh"
page=$HERE/../../docs/man/tesq-batch.1
[ -f "$page" ] || { fail "no $page"; finish; }
"$BATCH" --help > help.txt || fail "--help: exit status $?"
grep -oE -- '(^|[ [])--?[a-z][a-z-]*' help.txt | grep -oE -- '--?[a-z][a-z-]*' | sort -u > listed
# The tag lines (after .TP) with the roff escapes for '-' and fonts taken out.
awk 'previous == ".TP" { print } { previous = $0 }' "$page" | sed 's/\\-/-/g; s/\\f[RBIP]//g' |
  grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' | grep -oE -- '--?[a-z][a-z-]*' | sort -u > tagged
[ "$(wc -l < listed)" -ge 15 ] || fail "only $(wc -l < listed) options found in --help"
missing=$(comm -23 listed tagged)
[ -z "$missing" ] || fail "options of --help without an entry in tesq-batch.1: $missing"
finish
