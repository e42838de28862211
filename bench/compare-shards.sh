#!/usr/bin/env bash
# What sharding costs: the job (--mode 8 --format jsonl --unique over the generated 256 MB
# corpus) as 4 shards run one after another plus their merge, against one run over the same
# corpus, in processor time (goal: the shards and the merge within 10 % of the single run);
# and the merge's own speed over a million records or more (goal: at least 200 MB/s of
# jsonl), with and without --unique. Each is the median of RUNS runs.
#
# Usage: bench/compare-shards.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/common.sh
source "$here/common.sh"
handle_script_options "$@"
build="${1:-$here/../build}"
runs="${2:-3}"
extract="$build/tallistro-extract"
[ -x "$extract" ] || { echo "build first: $extract is missing" >&2; exit 1; }
ensure_corpus
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Processor seconds (user + system, to the microsecond) of a command, its output to the
# file given.
cpu_of() {
  python3 -c '
import resource, subprocess, sys
def spent():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime
before = spent()  # the interpreter may have run children of its own at start-up
with open(sys.argv[1], "wb") as output:
    subprocess.run(sys.argv[2:], stdout=output, check=True)
print(spent() - before)' "$@"
}

single=(); sharded=()
for ((i = 0; i < runs; i++)); do
  single+=("$(cpu_of "$work/single.jsonl" "$extract" --mode 8 --format jsonl --unique "$corpus")")
  total=0
  for k in 1 2 3 4; do
    t=$(cpu_of "$work/shard$k.jsonl" "$extract" --shard "$k/4" --mode 8 --format jsonl --unique "$corpus")
    total=$(echo "$total + $t" | bc -l)
  done
  t=$(cpu_of "$work/merged.jsonl" "$extract" merge --unique "$work"/shard{1..4}.jsonl)
  sharded+=("$(echo "$total + $t" | bc -l)")
done
t_single=$(printf '%s\n' "${single[@]}" | median)
t_sharded=$(printf '%s\n' "${sharded[@]}" | median)
printf 'one run:                 %.3f s of processor time, %s distinct blocks\n' "$t_single" "$(wc -l <"$work/single.jsonl")"
printf '4 shards and the merge:  %.3f s of processor time, %s distinct blocks\n' "$t_sharded" "$(wc -l <"$work/merged.jsonl")"
printf 'sharded / single:        %.2fx (goal: at most 1.10x)\n' "$(echo "$t_sharded / $t_single" | bc -l)"
# What each process pays before it reads anything, part of the difference above.
startup=()
for ((i = 0; i < runs; i++)); do startup+=("$(cpu_of /dev/null "$extract" --version)"); done
t_start=$(printf '%s\n' "${startup[@]}" | median)
printf 'one start of the command: %.4f s of processor time (5 starts above, 1 in the single run)\n' \
  "$t_start"
printf 'sharded / single, less the 4 extra starts: %.2fx (a corpus this small is where\n' \
  "$(echo "($t_sharded - 4 * $t_start) / $t_single" | bc -l)"
echo '  the starts weigh most: each shard here is 64 MB)'

# A million records and more: the plain shards, each given several times.
for k in 1 2 3 4; do
  "$extract" --shard "$k/4" --mode 8 --format jsonl "$corpus" >"$work/plain$k.jsonl"
done
inputs=()
for ((copy = 0; copy < 4; copy++)); do inputs+=("$work"/plain{1..4}.jsonl); done
records=$(cat "${inputs[@]}" | wc -l)
bytes=$(cat "${inputs[@]}" | wc -c)
plain=(); unique=()
for ((i = 0; i < runs; i++)); do
  plain+=("$(time_of "$extract" merge "${inputs[@]}")")
  unique+=("$(time_of "$extract" merge --unique "${inputs[@]}")")
done
t_plain=$(printf '%s\n' "${plain[@]}" | median)
t_unique=$(printf '%s\n' "${unique[@]}" | median)
mbs() { echo "$bytes / 1000000 / $1" | bc -l; }
printf 'merge of %s records (%.0f MB of jsonl): %.3f s, %.0f MB/s (goal: at least 200)\n' \
  "$records" "$(echo "$bytes / 1000000" | bc -l)" "$t_plain" "$(mbs "$t_plain")"
printf 'merge --unique of the same:            %.3f s, %.0f MB/s\n' "$t_unique" "$(mbs "$t_unique")"
