#!/usr/bin/env bash
# Runs every example project of examples/ from a clean copy and checks its key result
# lines, and checks that docs/guide.md quotes exactly those lines.
#
#   run_examples.sh <tesq> <tesq-convert> <tesq-draw> <source dir>
#
# An example project is a file examples/<dir>/<project>.expected next to
# <project>.par; the project is named <dir>/<project> (just <project> at the top of
# examples/). The test copies the inputs of <dir> (the files git tracks there, or
# every file when the source is not a git checkout) into a fresh temporary folder,
# converts each .ua file there with tesq-convert, runs `tesq <project>` and requires
# exit status 0, nothing on standard error but the banner, and every line of
# <project>.expected as a whole line of <project>.log (trailing blanks ignored).
# When <project>.draw exists, tesq-draw then runs there with the arguments that
# its one line holds. A tool that was not built skips the examples that need it.
#
# The guide marks what it quotes from the examples:
#   <!-- output: <name> -->  the next ``` block holds lines of <name>.expected; every
#                            line of <name>.expected is quoted in such a block;
#   <!-- file: <dir>/<file> --> the next ``` block is the whole file that the example
#                            of <dir> writes.
set -u
abs() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
tesq=$(abs "$1")
convert=$(abs "$2")
draw=$(abs "$3")
src=$(abs "$4")
examples=$src/examples
guide=$src/docs/guide.md
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

use_git=no
if command -v git >/dev/null && git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  use_git=yes
  # No ignore rule may hide a file that is committed (an input of an example).
  hidden=$(git -C "$src" ls-files -ci --exclude-standard -- examples)
  [ -z "$hidden" ] || fail "ignore rules hide committed example files: $hidden"
fi

# The input files of an example folder, one path per line.
inputs_of() {
  local dir=$1
  if [ $use_git = yes ]; then
    git -C "$src" ls-files -- "${dir#$src/}" | while read -r f; do
      [ "$(dirname "$src/$f")" = "$dir" ] && echo "$src/$f"
    done
  else
    find "$dir" -maxdepth 1 -type f
  fi
}

# Lines without trailing blanks.
trimmed() { sed 's/[[:space:]]*$//' "$1"; }

names=()
while IFS= read -r expected; do
  dir=$(dirname "$expected")
  project=$(basename "$expected" .expected)
  rel=${dir#$examples}; rel=${rel#/}
  name=${rel:+$rel/}$project
  names+=("$name")
  run=$work/run/${rel:-top}
  mkdir -p "$run"
  inputs_of "$dir" | while read -r f; do cp "$f" "$run/"; done
  [ -f "$run/$project.par" ] || { fail "$name: $project.par is not an input"; continue; }
  ok=yes
  for ua in "$run"/*.ua; do
    [ -e "$ua" ] || continue
    if [ ! -x "$convert" ]; then echo "SKIP: $name needs tesq-convert"; : >"$run/skipped"; ok=no; break; fi
    (cd "$run" && "$convert" "$(basename "$ua")" >/dev/null) || { fail "$name: tesq-convert failed"; ok=no; }
  done
  [ $ok = yes ] || continue
  (cd "$run" && "$tesq" "$project" >stdout 2>stderr)
  status=$?
  [ $status -eq 0 ] || fail "$name: exit status $status"
  if grep -v -e '^$' -e '^        MORVANE$' -e '^          ---  batch version  ---$' "$run/stderr" | grep -q .; then
    fail "$name: standard error holds more than the banner:"; cat "$run/stderr"
  fi
  if [ -f "$run/$project.draw" ]; then
    if [ -x "$draw" ]; then
      read -r -a draw_args <"$run/$project.draw"
      (cd "$run" && "$draw" "${draw_args[@]}") || fail "$name: tesq-draw failed"
    else
      echo "SKIP: tesq-draw for $name"; : >"$run/skipped"
    fi
  fi
  trimmed "$run/$project.log" >"$run/log.trimmed"
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    grep -qxF -- "$line" "$run/log.trimmed" || fail "$name: not in $project.log: '$line'"
  done < <(trimmed "$expected")
done < <(find "$examples" -name '*.expected' | sort)

[ ${#names[@]} -gt 0 ] || fail "no example projects found"

# The guide's quotations: output blocks against the .expected files, file blocks
# against the files the runs wrote.
if [ -f "$guide" ]; then
  mkdir -p "$work/quotes"
  # Each quoted block goes to a file of its own; its first line is "<kind> <name>".
  awk -v out="$work/quotes" '
    /^<!-- (output|file): [^ ]+ -->$/ { kind = $2; sub(":", "", kind); name = $3; want = 1; next }
    want && /^```/ { want = 0; inside = 1; file = sprintf("%s/%03d", out, ++n); print kind, name > file; next }
    inside && /^```/ { inside = 0; close(file); next }
    inside { print > file }
  ' "$guide"
  for name in "${names[@]}"; do
    : >"$work/quoted"
    for q in "$work/quotes"/*; do
      [ -e "$q" ] && [ "$(head -n 1 "$q")" = "output $name" ] && tail -n +2 "$q" >>"$work/quoted"
    done
    sed -i -e 's/[[:space:]]*$//' -e '/^$/d' "$work/quoted"
    expected=$examples/$name.expected
    while IFS= read -r line; do
      grep -qxF -- "$line" <(trimmed "$expected") ||
        fail "the guide quotes for $name a line that $name.expected lacks: '$line'"
    done <"$work/quoted"
    while IFS= read -r line; do
      [ -n "$line" ] || continue
      grep -qxF -- "$line" "$work/quoted" || fail "the guide does not quote this line of $name.expected: '$line'"
    done < <(trimmed "$expected")
  done
  for q in "$work/quotes"/*; do
    [ -e "$q" ] || continue
    read -r kind path < "$q"
    [ "$kind" = file ] || continue
    rel=$(dirname "$path"); [ "$rel" = . ] && rel=top
    [ -e "$work/run/$rel/skipped" ] && continue
    if ! cmp -s <(tail -n +2 "$q") "$work/run/$rel/$(basename "$path")"; then
      fail "the guide's copy of $path differs from what the example writes:"
      diff <(tail -n +2 "$q") "$work/run/$rel/$(basename "$path")" | head -20
    fi
  done
  for q in "$work/quotes"/*; do
    [ -e "$q" ] || continue
    read -r kind name < "$q"
    [ "$kind" = output ] || continue
    printf '%s\n' "${names[@]}" | grep -qxF -- "$name" || fail "the guide quotes an unknown example $name"
  done
else
  fail "docs/guide.md is missing"
fi

if [ $failures -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all ${#names[@]} example projects ran and gave their quoted lines"
