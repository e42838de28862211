#!/usr/bin/env bash
# Builds a tree of 100,000 files in 5,000 folders, then times the folder import (as the
# folder button runs it, offscreen) against `find DIR -type f`, alternating in one session.
#
# Usage: bench/compare-import-with-find.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/common.sh
source "$here/common.sh"
handle_script_options "$@"
build="${1:-$here/../build}"
runs="${2:-3}"
tree="${TALLISTRO_TREE:-${TMPDIR:-/tmp}/tallistro-tree}"
if [ ! -f "$tree/.complete" ]; then
  echo "building the tree in $tree ..."
  python3 - "$tree" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(5000):
    # 50 top folders, each with 10 sub-folders, each with 10 more: 5,000 leaves in three levels.
    folder = os.path.join(root, f"a{d // 100:02d}", f"b{(d // 10) % 10}", f"c{d % 10}")
    os.makedirs(folder, exist_ok=True)
    for f in range(20):
        open(os.path.join(folder, f"file{f:02d}.txt"), "w").close()
open(os.path.join(root, ".complete"), "w").close()
PY
fi
find "$tree" -type f >/dev/null
ours=(); theirs=()
for ((i = 0; i < runs; i++)); do
  out=$("$build/bench/tallistro_import_bench" "$tree" 2>/dev/null)
  ours+=("$(awk '/^import:/ {print $2}' <<<"$out")")
  s=$(now); find "$tree" -type f >/dev/null; e=$(now); theirs+=("$(echo "$e - $s" | bc -l)")
done
echo "$out" | grep -v '^import:'
t_ours=$(printf '%s\n' "${ours[@]}" | median)
t_find=$(printf '%s\n' "${theirs[@]}" | median)
printf 'import: %.3f s   find: %.3f s   ratio: %.2f\n' "$t_ours" "$t_find" "$(echo "$t_ours / $t_find" | bc -l)"
