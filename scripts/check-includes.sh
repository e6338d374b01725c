#!/usr/bin/env bash
# Checks the layering of the tree by its #include "..." lines and fails on
# any include that crosses it, printing the offending line:
#
#   include/    the public header: nothing of the tree
#   platform/   the operating system: include/, platform/
#   io/         byte sources and readers: include/, platform/, io/
#   formats/    readers shared by families and components: include/,
#               platform/, io/, formats/
#   core/       parser base and attributes: the above and core/
#   parsers/    one folder per family: the above and parsers/
#   api/        the request road: the above and api/
#   plugins/    run-time components: include/, platform/, io/, formats/,
#               plugins/ (never core/, parsers/ or api/)
#   cli/        the command: the exports (include/) and the operating-system
#               helpers it compiles in (platform/), nothing else
#   examples/   hosts: include/ only
#
# A component is reached from outside plugins/ only through its interface
# header, one that includes nothing of the tree but the public header.
# An include without a folder names the public header or a file of the
# including file's own folder. tests/, fuzz/ and bench/ may include anything.
#
# Usage: scripts/check-includes.sh   (from anywhere; exit 1 on a violation)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"

declare -A ALLOWED=(
  [include]="include"
  [platform]="include platform"
  [io]="include platform io"
  [formats]="include platform io formats"
  [core]="include platform io formats core"
  [parsers]="include platform io formats core parsers"
  [api]="include platform io formats core parsers api"
  [plugins]="include platform io formats plugins"
  [cli]="include platform"
  [examples]="include"
)

# Includes allowed to cross the rules for a while, each "file included",
# with the reason beside it; empty when the tree follows the rules. A line
# here that no longer occurs is an error too, so the list only shrinks.
KNOWN=(
)

declare -A known_seen=()
is_known() {
  local pair
  for pair in "${KNOWN[@]}"; do
    if [ "$pair" = "$1 $2" ]; then known_seen[$pair]=1; return 0; fi
  done
  return 1
}

# A component's interface header: its includes of the tree are the public
# header alone.
is_interface() {
  [ -f "$1" ] || return 1
  ! grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$1" | grep -vqE '"zanMediaInfo\.h"'
}

failures=0
report() {
  echo "$1:$2: $3" >&2
  echo "    $4" >&2
  failures=$((failures + 1))
}

while IFS= read -r file; do
  layer=${file%%/*}
  allowed=${ALLOWED[$layer]:-}
  [ -n "$allowed" ] || continue
  while IFS=: read -r line text; do
    [[ $text =~ \"([^\"]+)\" ]] || continue
    target=${BASH_REMATCH[1]}
    case $target in
      */*) ;;
      *) continue ;;  # the public header, or a file of the same folder
    esac
    top=${target%%/*}
    ok=0
    case " $allowed " in *" $top "*) ok=1 ;; esac
    reason="$layer/ may include only: $allowed"
    if [ "$top" = plugins ] && [ "$layer" != plugins ]; then
      if [ "$ok" = 1 ] || is_interface "$target"; then ok=1; else
        ok=0; reason="outside plugins/ only a component's interface header (one that includes nothing but zanMediaInfo.h)"
      fi
    fi
    [ "$ok" = 1 ] && continue
    is_known "$file" "$target" && continue
    report "$file" "$line" "$reason" "$text"
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(git ls-files -- '*.h' '*.hpp' '*.c' '*.cpp')

for pair in "${KNOWN[@]}"; do
  if [ -z "${known_seen[$pair]:-}" ]; then
    echo "scripts/check-includes.sh: the known exception \"$pair\" no longer occurs: remove it from KNOWN" >&2
    failures=$((failures + 1))
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "check-includes: $failures problem(s)" >&2
  exit 1
fi
echo "check-includes: every include follows the layering"
