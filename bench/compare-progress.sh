#!/usr/bin/env bash
# Times tallistro-extract with its progress line drawn (--progress, stderr to /dev/null) against
# without it (--no-progress), on the 2,000-file corpus and on 20,000 small files, where the
# line's work per file (a lock taken to count the file, a sum added per document) weighs most;
# the redraws are a ticker thread's, ten a second. Runs alternate in one
# session so both see the same machine load; prints the medians and the difference (goal:
# within the runs' own spread, that is nothing measurable).
#
# Usage: bench/compare-progress.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/common.sh
source "$here/common.sh"
handle_script_options "$@"
build="${1:-$here/../build}"
ensure_corpus
runs="${2:-7}"
extract="$build/tallistro-extract"
[ -x "$extract" ] || { echo "build first: $extract is missing" >&2; exit 1; }
small="${TMPDIR:-/tmp}/tallistro-small-files"
if [ ! -f "$small/list19999.txt" ]; then
  echo "generating 20,000 small files in $small ..." >&2
  python3 "$here/make-corpus.py" "$small" 20000 40
fi
cat "$small"/* >/dev/null

compare() {
  local name="$1" folder="$2" with=() without=() spread
  for ((i = 0; i < runs; i++)); do
    with+=("$(time_of "$extract" --mode 8 --format jsonl --progress "$folder" 2>/dev/null)")
    without+=("$(time_of "$extract" --mode 8 --format jsonl --no-progress "$folder")")
  done
  local t_with t_without
  t_with=$(printf '%s\n' "${with[@]}" | median)
  t_without=$(printf '%s\n' "${without[@]}" | median)
  spread=$(printf '%s\n' "${without[@]}" | sort -g | awk 'NR==1{lo=$1} {hi=$1} END {print hi-lo}')
  printf '%s: --no-progress %.3f s, --progress %.3f s: %+.1f %% (runs without spread over %.3f s)\n' \
    "$name" "$t_without" "$t_with" "$(echo "($t_with / $t_without - 1) * 100" | bc -l)" "$spread"
}
compare "2,000 files, 256 MB" "$corpus"
compare "20,000 files, 40 MB" "$small"
