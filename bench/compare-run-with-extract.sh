#!/usr/bin/env bash
# Runs the window's extraction (offscreen) and tallistro-extract on the same generated corpus,
# alternating, and prints the run's figures and its time as a ratio to the command's.
#
# Usage: bench/compare-run-with-extract.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-3}"
corpus="${TALLISTRO_CORPUS:-${TMPDIR:-/tmp}/tallistro-corpus}"
if [ ! -f "$corpus/list01999.txt" ]; then
  echo "generating the corpus in $corpus ..."
  python3 "$here/make-corpus.py" "$corpus" 2000 256
fi
cat "$corpus"/* >/dev/null

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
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
