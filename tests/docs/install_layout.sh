#!/usr/bin/env bash
# What `cmake --install` puts under a prefix: the programs that were built, their
# manual pages, the user's guide (and tesq-batch's) and every example file, and an
# installed tesq and tesq-batch that run.
#
#   install_layout.sh <build folder> <source folder>
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
# Staged under DESTDIR: the Python package goes to the interpreter's site-packages,
# an absolute folder that no prefix moves, so without a stage the test would install
# into the system.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=$stage/prefix
fail=0
bad() { echo "FAIL: $*"; fail=1; }

DESTDIR=$stage cmake --install "$build" --prefix /prefix > "$stage.log" 2>&1 || { cat "$stage.log"; rm -f "$stage.log"; exit 1; }
rm -f "$stage.log"
doc=$prefix/share/doc/tesq
expect() { [ -f "$prefix/$1" ] || bad "not installed: $1"; }

expect bin/tesq
expect share/man/man1/tesq.1
# The Python package, where the module was built: staged outside the prefix.
if [ -f "$build/python/tesq/__init__.py" ]; then
  found=$(find "$stage" -path "$prefix" -prune -o -path '*/tesq/__init__.py' -print | wc -l)
  [ "$found" = 1 ] || bad "the Python package was staged $found times outside the prefix"
fi
for tool in draw convert; do
  if [ -x "$build/tools/$tool/tesq-$tool" ]; then
    expect bin/tesq-$tool
    expect share/man/man1/tesq-$tool.1
  fi
done
# tesq-batch is built beside tesq, and brings its guide along.
if [ -x "$build/tesq-batch" ]; then
  expect bin/tesq-batch
  expect share/man/man1/tesq-batch.1
  cmp -s "$source/docs/batch.md" "$doc/batch.md" || bad "share/doc/tesq/batch.md is not docs/batch.md"
  out=$("$prefix/bin/tesq-batch" --version 2>&1) || bad "installed tesq-batch --version: exit status $?"
  case $out in "tesq-batch "[0-9]*) ;; *) bad "installed tesq-batch --version: [$out]" ;; esac
fi
if [ -f "$source/docs/guide.md" ]; then
  cmp -s "$source/docs/guide.md" "$doc/guide.md" || bad "share/doc/tesq/guide.md is not docs/guide.md"
fi
# Every example file but the ignore rules and what runs left behind (.log, .dat).
while IFS= read -r -d '' f; do
  rel=${f#"$source/examples/"}
  case "$rel" in .gitignore | */.gitignore | *.log | *.dat) continue ;; esac
  cmp -s "$f" "$doc/examples/$rel" || bad "share/doc/tesq/examples/$rel is not examples/$rel"
done < <(find "$source/examples" -type f -print0)
[ -d "$doc/examples" ] || bad "no share/doc/tesq/examples"
out=$("$prefix/bin/tesq" --version 2>&1) || bad "installed tesq --version: exit status $?"
case $out in "tesq "[0-9]*) ;; *) bad "installed tesq --version: [$out]" ;; esac
exit $fail
