#!/usr/bin/env bash
# Saves 4 million result rows as aligned text with tallistro-extract --output and copies the
# resulting file with cp, alternating in one session; prints both rates and their ratio.
# The corpus is made so that extraction yields about 4 million rows; extraction time is
# measured separately (stdout to /dev/null) and subtracted.
#
# Usage: bench/compare-save-with-cp.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/common.sh
source "$here/common.sh"
handle_script_options "$@"
build="${1:-$here/../build}"
ensure_corpus
runs="${2:-3}"
out="${TMPDIR:-/tmp}/tallistro-save-bench"
mkdir -p "$out"
save=(); extract=(); copy=()
for ((i = 0; i < runs; i++)); do
  s=$(now); "$build/tallistro-extract" --mode 0 --above 7 --below 6 "$corpus" >/dev/null; e=$(now); extract+=("$(echo "$e - $s" | bc -l)")
  s=$(now); "$build/tallistro-extract" --mode 0 --above 7 --below 6 --output "$out/results.txt" "$corpus"; e=$(now); save+=("$(echo "$e - $s" | bc -l)")
  s=$(now); cp "$out/results.txt" "$out/copy.txt"; e=$(now); copy+=("$(echo "$e - $s" | bc -l)")
  rm -f "$out/copy.txt"
done
bytes=$(stat -c %s "$out/results.txt")
rows=$(($(wc -l < "$out/results.txt") - 1))
t_extract=$(printf '%s\n' "${extract[@]}" | median)
t_save=$(printf '%s\n' "${save[@]}" | median)
t_copy=$(printf '%s\n' "${copy[@]}" | median)
t_write=$(echo "$t_save - $t_extract" | bc -l)
printf 'rows: %s, file: %.1f MB\n' "$rows" "$(echo "$bytes / 1048576" | bc -l)"
printf 'writing the text file: %.3f s (%.0f MB/s)   cp: %.3f s (%.0f MB/s)\n' "$t_write" \
  "$(echo "$bytes / 1048576 / $t_write" | bc -l)" "$t_copy" "$(echo "$bytes / 1048576 / $t_copy" | bc -l)"
printf 'speed as a fraction of cp: %.2f\n' "$(echo "$t_copy / $t_write" | bc -l)"
rm -rf "$out"
