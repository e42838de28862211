#!/usr/bin/env bash
# Runs the window's extraction (offscreen) and tallistro-extract on the same generated corpus,
# alternating, and prints the run's figures and its time as a ratio to the command's.
#
# Usage: bench/compare-run-with-extract.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/common.sh
source "$here/common.sh"
handle_script_options "$@"
build="${1:-$here/../build}"
ensure_corpus
runs="${2:-3}"

window=(); command=()
for ((i = 0; i < runs; i++)); do
  out=$("$build/bench/tallistro_run_bench" "$corpus" 8)
  window+=("$(awk '/^run:/ {print $2}' <<<"$out")")
  start=$(date +%s.%N); "$build/tallistro-extract" --mode 8 "$corpus" >/dev/null; end=$(date +%s.%N)
  command+=("$(echo "$end - $start" | bc -l)")
done
echo "$out" | grep -v '^run:'
t_window=$(printf '%s\n' "${window[@]}" | median)
t_command=$(printf '%s\n' "${command[@]}" | median)
printf 'window run: %.3f s   tallistro-extract: %.3f s   ratio: %.2f\n' "$t_window" "$t_command" \
  "$(echo "$t_window / $t_command" | bc -l)"
