#!/usr/bin/env bash
# Small hostile files read by the command under a 2.5 GB address-space limit and a 60 s
# timeout: each must end with a note naming it, and the next file of the run must still be
# read. A reader that trusted a size a header claims would fail here for want of memory.
#
# Usage: tests/scripts/check-hostile-inputs.sh TALLISTRO_EXTRACT FIXTURES_DIR
set -uo pipefail
extract="$(realpath "${1:?usage: check-hostile-inputs.sh TALLISTRO_EXTRACT FIXTURES_DIR}")"
fixtures="$(realpath "${2:?usage: check-hostile-inputs.sh TALLISTRO_EXTRACT FIXTURES_DIR}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'x\r\nErie PA 16501\r\n' > "$work/next.txt"
failures=0

# The big ones are made here: 8,000 entries with wrong CRCs (1 MB), each of which falls back
# to libarchive; the fallback once walked the archive from its start for every entry.
python3 - "$work/bad-crcs.zip" <<'PY'
import io, struct, sys, zipfile
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
    for k in range(8000):
        z.writestr(f"e{k:05}.txt", f"entry {k}\r\nConcord NH 03301\r\n")
data = bytearray(buf.getvalue())
for signature, offset in ((b"PK\x01\x02", 16), (b"PK\x03\x04", 14)):
    at = data.find(signature)
    while at != -1:
        struct.pack_into("<I", data, at + offset, struct.unpack_from("<I", data, at + offset)[0] ^ 0xFFFFFFFF)
        at = data.find(signature, at + 4)
open(sys.argv[1], "wb").write(data)
PY
# A Word file whose 200 MB body is 33 million empty paragraphs (a few hundred kilobytes
# zipped): as a tree it would take about 2.3 GB.
python3 - "$work/many-paragraphs.docx" <<'PY'
import sys, zipfile
w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
    body = f'<w:document xmlns:w="{w}"><w:body>' + "<w:p/>" * 33_000_000 + "</w:body></w:document>"
    z.writestr("word/document.xml", body)
PY
cp "$fixtures"/*.zip "$work/"

# name | the note's text after "tallistro-extract: FILE"
while IFS='|' read -r name note; do
  timeout 60 prlimit --as=2500000000 "$extract" --mode 1 "$work/$name" "$work/next.txt" \
    > "$work/out" 2> "$work/err"
  status=$?
  if [ "$status" != 1 ] || ! grep -qF "tallistro-extract: $work/$name$note" "$work/err" ||
     ! grep -qx 'Erie PA 16501' "$work/out"; then
    echo "FAIL $name: status $status"; cat "$work/err"
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
done <<'CASES'
claims-4gib.zip|!/claims-4gib.txt: ZIP uncompressed data is wrong size
bad-crcs.zip|!/e07999.txt: ZIP bad CRC
eight-claim-1gib.zip|!/e7.txt: ZIP uncompressed data is wrong size
many-paragraphs.docx|: the document's XML holds 33000004 elements, more than can be read within 2048 MB
CASES
[ "$failures" = 0 ]
