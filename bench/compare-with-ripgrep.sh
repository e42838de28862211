#!/usr/bin/env bash
# Times tallistro-extract against ripgrep on the same job: every state line with three lines
# above and one below, over a generated corpus of 2000 CR LF files (256 MB). Also times the
# records: --format jsonl, and --format jsonl --unique, and the wider rule (--wide) against the
# plain one (goal: at most 1.3x the plain command's time). Runs alternate in one session so all
# see the same machine load; prints the medians and their ratios.
#
# Usage: bench/compare-with-ripgrep.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/common.sh
source "$here/common.sh"
handle_script_options "$@"
build="${1:-$here/../build}"
ensure_corpus
runs="${2:-5}"
extract="$build/tallistro-extract"
command -v rg >/dev/null || { echo "ripgrep (rg) is needed: apt-get install ripgrep" >&2; exit 1; }
[ -x "$extract" ] || { echo "build first: $extract is missing" >&2; exit 1; }

codes="AL|AK|AS|AZ|AR|CA|CO|CT|DE|DC|FM|FL|GA|GU|HI|ID|IL|IN|IA|KS|KY|LA|ME|MH|MD|MA|MI|MN|MS|MO|MT|NE|NV|NH|NJ|NM|NY|NC|ND|MP|OH|OK|OR|PA|PR|RI|SC|SD|TN|TX|UT|VT|VI|VA|WA|WV|WI|WY"
bytes=$(du -sb "$corpus" | cut -f1)



ours=(); theirs=(); jsonl=(); unique=(); wide=()
for ((i = 0; i < runs; i++)); do
  ours+=("$(time_of "$extract" --mode 8 "$corpus")")
  theirs+=("$(time_of rg --no-filename --no-line-number -B3 -A1 " ($codes) " "$corpus")")
  jsonl+=("$(time_of "$extract" --mode 8 --format jsonl "$corpus")")
  unique+=("$(time_of "$extract" --mode 8 --format jsonl --unique "$corpus")")
  wide+=("$(time_of "$extract" --mode 8 --wide "$corpus")")
done
t_ours=$(printf '%s\n' "${ours[@]}" | median)
t_rg=$(printf '%s\n' "${theirs[@]}" | median)
t_jsonl=$(printf '%s\n' "${jsonl[@]}" | median)
t_unique=$(printf '%s\n' "${unique[@]}" | median)
t_wide=$(printf '%s\n' "${wide[@]}" | median)
rows=$("$extract" --mode 8 "$corpus" | wc -l)
wide_blocks=$("$extract" --mode 8 --wide --format jsonl "$corpus" | wc -l)
blocks=$("$extract" --mode 8 --format jsonl "$corpus" | wc -l)
distinct=$("$extract" --mode 8 --format jsonl --unique "$corpus" | wc -l)
mbs() { echo "$bytes / 1048576 / $1" | bc -l; }
printf 'corpus: %s files, %.0f MB, %s output rows, %s blocks, %s distinct\n' 2000 "$(echo "$bytes / 1048576" | bc -l)" "$rows" "$blocks" "$distinct"
printf 'tallistro-extract --mode 8: %.3f s (%.0f MB/s)\n' "$t_ours" "$(mbs "$t_ours")"
printf 'rg -B3 -A1 (58 codes):      %.3f s (%.0f MB/s)\n' "$t_rg" "$(mbs "$t_rg")"
printf '  --format jsonl:           %.3f s (%.0f MB/s)\n' "$t_jsonl" "$(mbs "$t_jsonl")"
printf '  --format jsonl --unique:  %.3f s (%.0f MB/s)\n' "$t_unique" "$(mbs "$t_unique")"
printf '  --wide:                   %.3f s (%.0f MB/s), %s blocks\n' "$t_wide" "$(mbs "$t_wide")" "$wide_blocks"
printf 'ratio (rg time / tallistro time): %.2fx\n' "$(echo "$t_rg / $t_ours" | bc -l)"
printf 'jsonl speed / text speed:         %.2fx\n' "$(echo "$t_ours / $t_jsonl" | bc -l)"
printf 'unique cost over jsonl:           %+.0f %%\n' "$(echo "($t_unique / $t_jsonl - 1) * 100" | bc -l)"
printf 'wide time / plain time:           %.2fx (goal: at most 1.3x)\n' "$(echo "$t_wide / $t_ours" | bc -l)"
