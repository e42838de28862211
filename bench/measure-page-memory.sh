#!/usr/bin/env bash
# Measures the memory factor of reading a page: the peak resident memory of turning one HTML
# page into text (bench/tallistro_page_text, which reads the file, decodes it, parses it and
# walks the tree), less that of the same program on an empty page, divided by the page's
# size. Pages of several shapes, SIZE_MB each (default 20), are generated on first use:
# prose paragraphs, a table of short cells, a list of entries with inline markup, and dense
# one-letter inline elements. Prints the factor of each shape and the largest, which the
# page reader's memory reservation (engine/MemoryBudget.h) must not be below.
#
# Usage: bench/measure-page-memory.sh [BUILD_DIR] [SIZE_MB]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/common.sh
source "$here/common.sh"
handle_script_options "$@"
build="${1:-$here/../build}"
size_mb="${2:-20}"
tool="$build/bench/tallistro_page_text"
[ -x "$tool" ] || { echo "build first: $tool is missing" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time is needed: apt-get install time" >&2; exit 1; }
pages="${TALLISTRO_PAGES:-${TMPDIR:-/tmp}/tallistro-pages-$size_mb}"
if [ ! -f "$pages/inline.html" ]; then
  echo "generating the pages in $pages ..." >&2
  mkdir -p "$pages"
  python3 - "$pages" "$size_mb" <<'PY'
import sys
folder, size = sys.argv[1], int(sys.argv[2]) << 20
shapes = {
    "empty": ("", lambda i: "", 0),
    "prose": ("<p>", lambda i: f"<p>Meeting of the committee number {i}, held at the annual "
                               f"hall with the members and their guests present.</p>\n", size),
    "table": ("<table>", lambda i: f"<tr><td>{i}</td><td>Ann</td><td>Lee</td><td>NH</td></tr>\n",
              size),
    "entries": ("<ul>", lambda i: f"<li><b>Ann Lee</b><br><i>{i} Elm St</i><br>"
                                  f"<span>Concord NH 03301</span></li>\n", size),
    "inline": ("<div>", lambda i: "<b>x</b><i>y</i>" * 8 + "\n", size),
}
for name, (opening, item, limit) in shapes.items():
    parts, length, i = [f"<!DOCTYPE html><html><body>{opening}"], 0, 0
    while length < limit:
        parts.append(item(i))
        length += len(parts[-1])
        i += 1
    parts.append("</body></html>\n")
    with open(f"{folder}/{name}.html", "w") as out:
        out.write("".join(parts))
PY
fi

peak_kb() { /usr/bin/time -f %M "$tool" "$1" 2>&1 >/dev/null | tail -n 1; }
base=$(peak_kb "$pages/empty.html")
worst=0
for shape in prose table entries inline; do
  page="$pages/$shape.html"
  bytes=$(stat -c %s "$page")
  peak=$(peak_kb "$page")
  factor=$(echo "($peak - $base) * 1024 / $bytes" | bc -l)
  printf '%-8s %6.1f MB page: peak %7.1f MB above an empty page, %5.1f x its size\n' \
    "$shape" "$(echo "$bytes / 1048576" | bc -l)" "$(echo "($peak - $base) / 1024" | bc -l)" "$factor"
  if [ "$(echo "$factor > $worst" | bc -l)" = 1 ]; then worst=$factor; fi
done
printf 'largest factor: %.1f\n' "$worst"
