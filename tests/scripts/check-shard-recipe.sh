#!/usr/bin/env bash
# The README's recipe for work past one machine, run here with GNU parallel over 4 shards
# (the ssh login ":" is this machine): shards, gathered in shard order, then merge. Over a
# generated tree whose addresses repeat across shards (spelled differently, and inside a zip
# archive, which stays whole in one shard), the merged output must equal one run over the
# whole tree: as a set of records, and under --unique the same distinct blocks, each with
# the same count and the same places. In jsonl and csv, with and without --unique and
# --strict.
#
# Usage: tests/scripts/check-shard-recipe.sh TALLISTRO_EXTRACT
set -euo pipefail
extract="$(realpath "${1:?usage: check-shard-recipe.sh TALLISTRO_EXTRACT}")"
command -v parallel >/dev/null || { echo "GNU parallel is needed: apt-get install parallel" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/pages"
hosts="$work/hosts"
echo ":" > "$hosts"

python3 - "$tree" <<'EOF'
import os, random, sys, zipfile
root = sys.argv[1]
random.seed(25)
addresses = [
    ["Jane Doe", "12 Main St.", "Concord, NH 03301"],
    ["Acme Corp", "400 Elm Street", "Dover, DE 19901"],
    ["Bo Ray", "9 Lake Rd", "Erie, PA 16501-1234"],
    ["Ann Lee", "77 Oak Ave", "Reno, NV 89501"],
    ["Cal Tech", "1200 E California Blvd", "Pasadena, CA 91125"],
    ["Wrong Zip Inc", "5 Side St", "Boston, MA 90210"],
    ["Nobody", "PLEASE CALL ME IN THE MORNING OR AT NOON", "NO ZIP HERE"],
]
def spelled(lines):
    # The same block as --unique sees it: case, runs of blanks and . , # differ.
    way = random.randrange(3)
    if way == 0:
        return lines
    if way == 1:
        return [line.upper() for line in lines]
    return [line.replace(".", "").replace(" ", "  ") for line in lines]
def page():
    out = []
    for _ in range(random.randrange(1, 5)):
        out.append("some prose without a code")
        out.extend(spelled(random.choice(addresses)))
        out.append("")
    return "\r\n".join(out) + "\r\n"
for folder in ("a", "b/c", "d"):
    os.makedirs(os.path.join(root, folder), exist_ok=True)
    for k in range(15):
        with open(os.path.join(root, folder, f"page{k:02}.txt"), "w", newline="") as f:
            f.write(page())
with zipfile.ZipFile(os.path.join(root, "d", "bundle.zip"), "w") as bundle:
    for k in range(3):
        bundle.writestr(f"inner{k}.txt", page())
EOF

cat > "$work/compare.py" <<'EOF'
import csv, json, re, sys
from collections import Counter
def key(lines):
    return tuple(re.sub(r"[ \t\u00a0]+", " ", re.sub(r"[.,#]", "", l.lower())).strip() for l in lines)
def records(path, fmt):
    if fmt == "jsonl":
        for line in open(path, encoding="utf-8"):
            r = json.loads(line)
            yield (r["file"], r["line"], r["block"], r["city"], r["state"], r["zip"] or "",
                   r["zip4"] or "", ";".join(r["flags"]), tuple(r["lines"]),
                   r.get("count", 1), frozenset(r.get("also", [])))
    else:
        rows = list(csv.reader(open(path, encoding="utf-8", newline="")))
        header = rows[0]
        for row in rows[1:]:
            r = dict(zip(header, row))
            also = frozenset(r["also"].split("\n")) - {""} if "also" in r else frozenset()
            yield (r["file"], int(r["line"]), int(r["block"]), r["city"], r["state"], r["zip"],
                   r["zip4"], r["flags"], tuple(r["text"].split("\n")),
                   int(r.get("count", 1)), also)
merged, single, fmt, unique = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1"
a, b = list(records(merged, fmt)), list(records(single, fmt))
if not unique:
    ok = Counter(a) == Counter(b)
else:
    def blocks(rs):
        out = {}
        for r in rs:
            places = frozenset({f"{r[0]}:{r[1]}"}) | r[10]
            assert key(r[8]) not in out, "a block twice under --unique"
            assert len(places) == r[9], "count and places disagree"
            out[key(r[8])] = (r[9], places)
        return out
    ok = blocks(a) == blocks(b)
print("same" if ok and a else "DIFFERENT (or empty)")
sys.exit(0 if ok and a else 1)
EOF

failures=0
for format in jsonl csv; do
  for options in "" "--unique" "--strict" "--unique --strict"; do
    # The recipe: one shard per job, gathered in shard order, then merged.
    # shellcheck disable=SC2086
    seq 4 | parallel --will-cite --sshloginfile "$hosts" --keep-order \
      "$extract --shard {}/4 --format jsonl $options '$tree'" > "$work/shards.jsonl"
    # shellcheck disable=SC2086
    "$extract" merge $options --format "$format" "$work/shards.jsonl" > "$work/merged"
    # shellcheck disable=SC2086
    "$extract" --format "$format" $options "$tree" > "$work/single"
    unique=0
    [[ "$options" == *--unique* ]] && unique=1
    if ! verdict=$(python3 "$work/compare.py" "$work/merged" "$work/single" "$format" "$unique"); then
      failures=$((failures + 1))
    fi
    echo "$format ${options:-(no filter)}: $verdict"
  done
done
# Every file falls in exactly one shard.
total=$("$extract" --format jsonl "$tree" | wc -l)
sharded=0
for k in 1 2 3 4; do
  sharded=$((sharded + $("$extract" --shard "$k/4" --format jsonl "$tree" | wc -l)))
done
if [ "$sharded" != "$total" ]; then
  echo "the shards hold $sharded records, one run $total"
  failures=$((failures + 1))
fi
[ "$failures" = 0 ]
