# Shared by the comparison scripts: timing helpers and the generated corpus.
# shellcheck shell=bash

# shellcheck source=scripts/options.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/options.sh"

now() { date +%s.%N; }

# Median of the numbers on stdin, one per line.
median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# Seconds a command takes, its output discarded.
time_of() { local start end; start=$(now); "$@" >/dev/null; end=$(now); echo "$end - $start" | bc -l; }

# The 2,000-file, 256 MB corpus (made once), read once so every run finds it in the page cache.
ensure_corpus() {
  corpus="${TALLISTRO_CORPUS:-${TMPDIR:-/tmp}/tallistro-corpus}"
  if [ ! -f "$corpus/list01999.txt" ]; then
    echo "generating the corpus in $corpus ..." >&2
    python3 "$(dirname "${BASH_SOURCE[0]}")/make-corpus.py" "$corpus" 2000 256
  fi
  cat "$corpus"/* >/dev/null
}
