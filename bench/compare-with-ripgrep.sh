#!/usr/bin/env bash
# Times tallistro-extract against ripgrep on the same job: every state line with three lines
# above and one below, over a generated corpus of 2000 CR LF files (256 MB). Runs alternate
# in one session so both see the same machine load; prints the medians and their ratio.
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



ours=(); theirs=()
for ((i = 0; i < runs; i++)); do
  ours+=("$(time_of "$extract" --mode 8 "$corpus")")
  theirs+=("$(time_of rg --no-filename --no-line-number -B3 -A1 " ($codes) " "$corpus")")
done
t_ours=$(printf '%s\n' "${ours[@]}" | median)
t_rg=$(printf '%s\n' "${theirs[@]}" | median)
rows=$("$extract" --mode 8 "$corpus" | wc -l)
printf 'corpus: %s files, %.0f MB, %s output rows\n' 2000 "$(echo "$bytes / 1048576" | bc -l)" "$rows"
printf 'tallistro-extract --mode 8: %.3f s (%.0f MB/s)\n' "$t_ours" "$(echo "$bytes / 1048576 / $t_ours" | bc -l)"
printf 'rg -B3 -A1 (58 codes):      %.3f s (%.0f MB/s)\n' "$t_rg" "$(echo "$bytes / 1048576 / $t_rg" | bc -l)"
printf 'ratio (rg time / tallistro time): %.2fx\n' "$(echo "$t_rg / $t_ours" | bc -l)"
