#!/usr/bin/env bash
# Small hostile files read by the command under a 2.5 GB address-space limit and a 60 s
# timeout: each must end with a note naming it (or, where nothing of it is lost, read whole
# without one), and the next file of the run must still be read. A reader that trusted a
# size a header claims, or made a sparse hole in memory, would fail here for want of memory.
#
# Usage: tests/scripts/check-hostile-inputs.sh TALLISTRO_EXTRACT FIXTURES_DIR [LIMIT_BYTES]
# (LIMIT_BYTES 0: no address-space limit, for a sanitizer build, whose shadow memory alone
# reserves terabytes of it)
set -uo pipefail
usage="usage: check-hostile-inputs.sh TALLISTRO_EXTRACT FIXTURES_DIR [LIMIT_BYTES]"
extract="$(realpath "${1:?$usage}")"
fixtures="$(realpath "${2:?$usage}")"
limit="${3:-2500000000}"
limited=(prlimit --as="$limit")
[ "$limit" = 0 ] && limited=()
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
# A 10 KB tar whose one entry is sparse: a 3 GiB hole between two addresses. The hole holds
# no text and is never made in memory; the entry reads whole, with no note.
mkdir "$work/sparse"
printf 'Jane\r\nConcord NH 03301\r\n' > "$work/sparse/holes.txt"
truncate -s 3G "$work/sparse/holes.txt"
printf 'x\r\nDover DE 19901\r\n' >> "$work/sparse/holes.txt"
tar --sparse -C "$work/sparse" -cf "$work/sparse.tar" holes.txt
rm -rf "$work/sparse"
# A 7z of 2 KB whose LZMA-packed header claims 99,999,999 empty files: libarchive's reader
# sets up every one of them (5 GB) before the first entry, beyond any limit this process
# could set on itself; it runs in a child under the limit, which says so.
python3 - "$work/many-files.7z" <<'PY'
import lzma, struct, sys, zlib
def number(n):
    return b"\xff" + struct.pack("<Q", n)
files = 99_999_999
bits = (files + 7) // 8
plain = b"\x01\x05" + number(files) + b"\x0e" + number(bits) + b"\xff" * bits + b"\x00\x00"
packed = lzma.compress(plain, format=lzma.FORMAT_RAW,
                       filters=[{"id": lzma.FILTER_LZMA1, "dict_size": 1 << 20}])
header = (b"\x17\x06" + number(0) + b"\x01\x09" + number(len(packed)) + b"\x00"
          b"\x07\x0b\x01\x00\x01\x23\x03\x01\x01\x05\x5d" + struct.pack("<I", 1 << 20)
          + b"\x0c" + number(len(plain)) + b"\x00\x00")
start = struct.pack("<QQI", len(packed), len(header), zlib.crc32(header))
open(sys.argv[1], "wb").write(b"7z\xbc\xaf\x27\x1c\x00\x04" + struct.pack("<I", zlib.crc32(start))
                              + start + packed + header)
PY
# A PNG of 2.5 MB claiming 50,000 x 50,000 gray pixels (2.5 GB once inflated), read by OCR
# in a child under the PDF converter's limits: refused by the image reader, and noted.
python3 - "$work/huge-scan.png" <<'PY'
import struct, sys, zlib
side = 50_000
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
packer = zlib.compressobj(9)
row = b"\0" + b"\xff" * side
pixels = b"".join(packer.compress(row) for _ in range(side)) + packer.flush()
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0))
                              + chunk(b"IDAT", pixels) + chunk(b"IEND", b""))
PY
cp "$fixtures"/*.zip "$work/"

# name | exit status | the note's text after "tallistro-extract: FILE" (none for status 0) |
# a row of the file's own that must come out (or none)
while IFS='|' read -r name expected note row; do
  timeout 60 "${limited[@]}" "$extract" --mode 1 "$work/$name" "$work/next.txt" \
    > "$work/out" 2> "$work/err"
  status=$?
  if [ "$status" != "$expected" ] || ! grep -qx 'Erie PA 16501' "$work/out" ||
     { [ -n "$note" ] && ! grep -qF "tallistro-extract: $work/$name$note" "$work/err"; } ||
     { [ -z "$note" ] && [ -s "$work/err" ]; } ||
     { [ -n "$row" ] && ! grep -qxF "$row" "$work/out"; }; then
    echo "FAIL $name: status $status"; cat "$work/err"
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
done <<'CASES'
claims-4gib.zip|1|!/claims-4gib.txt: ZIP uncompressed data is wrong size
bad-crcs.zip|1|!/e07999.txt: ZIP bad CRC
eight-claim-1gib.zip|1|!/e7.txt: ZIP uncompressed data is wrong size
many-paragraphs.docx|1|: the document's XML holds 33000004 elements, more than can be read within 2048 MB
sparse.tar|0||Dover DE 19901
many-files.7z|1|: stopped reading this archive: reading it needs more memory than the 2048 MB allowed
huge-scan.png|1|: tesseract failed (exit status 1)
CASES
[ "$failures" = 0 ]
