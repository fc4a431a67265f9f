#!/usr/bin/env bash
# The manual pages: each renders without a warning (groff -ww, and mandoc's lint
# when it is installed), names the project version in its title line, and the
# complete .ua file shown in tesq-convert(1) converts as the page says.
#
#   man_pages.sh <docs/man folder> <version> [tesq-convert binary]
# Exit 0 when all checks pass, 77 when neither groff nor mandoc is installed.
set -u
man_dir=$1
version=$2
convert=${3:-}
[ -z "$convert" ] || convert=$(cd "$(dirname "$convert")" && pwd)/$(basename "$convert")
fail=0
bad() { echo "FAIL: $*"; fail=1; }
command -v groff > /dev/null || command -v mandoc > /dev/null ||
  { echo "SKIP: neither groff nor mandoc is installed (groff-base, mandoc)"; exit 77; }

pages=(tesq.1 tesq-draw.1 tesq-convert.1 tesq-batch.1)
for page in "${pages[@]}"; do
  file=$man_dir/$page
  [ -f "$file" ] || { bad "$page is missing"; continue; }
  if command -v groff > /dev/null; then
    out=$(groff -ww -z -man "$file" 2>&1) || bad "$page: groff exit status $?"
    [ -z "$out" ] || bad "$page: groff: $out"
  fi
  if command -v mandoc > /dev/null; then
    out=$(mandoc -T lint -W warning "$file" 2>&1) || bad "$page: mandoc exit status $?"
    [ -z "$out" ] || bad "$page: mandoc: $out"
  fi
  grep -q "^\.TH .* \"tesq $version\" " "$file" || bad "$page: the title line does not name tesq $version"
done

# The .ua file of tesq-convert(1), between its <?xml line and </algebra>.
if [ -n "$convert" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  sed -n '/^<?xml/,/^<\/algebra>/p' "$man_dir/tesq-convert.1" > "$work/z2.ua"
  [ -s "$work/z2.ua" ] || bad "tesq-convert.1 shows no .ua file"
  out=$(cd "$work" && "$convert" z2.ua 2>&1) || bad "tesq-convert.1's .ua file: exit status $?"
  [ "$out" = "Wrote Z2.alg (2 elements, 1 operations)." ] || bad "tesq-convert.1's .ua file: [$out]"
  [ "$(cat "$work/Z2.alg" 2> /dev/null)" = "$(printf '2\n2\n0\n1\n1\n0')" ] ||
    bad "tesq-convert.1's .ua file gives [$(cat "$work/Z2.alg" 2> /dev/null)]"
fi
exit $fail
