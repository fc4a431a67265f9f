#!/usr/bin/env bash
# Lists every #include across modules of src/ that the layer order does not allow,
# and exits 1 when there is one (0 otherwise).
#
#   bash tests/layers/check_includes.sh [source root, default: the repository's src]
#
# The order, lowest first; a module may include its own headers and those of the
# modules it stands on, never one above it or beside it:
#
#   run <- data <- closure <- congruence <- lattice <- construct | commutator | tct <- app <- host
#
# The build enforces the same order (each module sees only the include folders of
# the modules it links); this check names the offending lines at once, without a
# build, and also covers host, which is built only where a JDK is found.
set -u
root=${1:-$(cd "$(dirname "$0")/../../src" && pwd)}

# below <module>: the modules it may include, itself among them.
below() {
  case $1 in
    run) echo "run" ;;
    data) echo "run data" ;;
    closure) echo "run data closure" ;;
    congruence) echo "run data closure congruence" ;;
    lattice) echo "run data closure congruence lattice" ;;
    construct | commutator | tct) echo "run data closure congruence lattice $1" ;;
    app) echo "run data closure congruence lattice construct commutator tct app" ;;
    host) echo "run data closure congruence lattice construct commutator tct app host" ;;
    *) echo "" ;;
  esac
}

modules="run data closure congruence lattice construct commutator tct app host"
bad=0
for dir in "$root"/*/; do
  module=$(basename "$dir")
  allowed=$(below "$module")
  if [ -z "$allowed" ]; then
    echo "src/$module: a folder that is not in the layer order" >&2
    bad=1
    continue
  fi
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    target=$(printf '%s' "$rest" | sed -n 's/^[0-9]*:[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z_]*\)\/.*/\1/p')
    [ -n "$target" ] || continue
    case " $modules " in *" $target "*) ;; *) continue ;; esac
    case " $allowed " in
      *" $target "*) ;;
      *)
        echo "src/$module/$(basename "$file"):$line includes $target/, which $module may not use" >&2
        bad=1
        ;;
    esac
  done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir"*.h "$dir"*.cpp 2> /dev/null)
done
if [ $bad = 0 ]; then echo "layers: every include across modules follows the order"; fi
exit $bad
