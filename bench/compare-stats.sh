#!/usr/bin/env bash
# What --stats costs the command: tallistro-extract on the generated corpus with and without
# it, alternating, for each output (rows, csv, jsonl --unique), and the ratio of the medians.
# The goal is a ratio of at most 1.02.
#
# Usage: bench/compare-stats.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/common.sh
source "$here/common.sh"
handle_script_options "$@"
build="${1:-$here/../build}"
ensure_corpus
runs="${2:-5}"

compare() {
  local label="$1"; shift
  local without=() with=()
  for ((i = 0; i < runs; i++)); do
    without+=("$(time_of "$build/tallistro-extract" "$@" "$corpus")")
    with+=("$(time_of "$build/tallistro-extract" --stats "$@" "$corpus" 2>/dev/null)")
  done
  local t_without t_with
  t_without=$(printf '%s\n' "${without[@]}" | median)
  t_with=$(printf '%s\n' "${with[@]}" | median)
  printf '%-22s without: %.3f s   --stats: %.3f s   ratio: %.3f\n' "$label" "$t_without" \
    "$t_with" "$(echo "$t_with / $t_without" | bc -l)"
}

compare "rows (--mode 8)" --mode 8
compare "csv" --format csv
compare "jsonl --unique" --format jsonl --unique
