#!/usr/bin/env bash
# Times document reading in one session: tallistro-extract over 200 PDFs against running
# pdftotext on the same files one after another, in wall time and in processor time per PDF
# (ours counts the converter processes, which tallistro-extract reaps before it exits), read
# against the machine's own speed-up for two copies of a pure processor loop side by side;
# tallistro-extract over 200 DOCX files, as
# megabytes of document XML per second; a mailbox of 10,000 messages (some in base64, some
# with a PDF attached) in messages and MB per second; a workbook of 50,000 address rows against
# xlsx2csv converting it (when installed); tallistro-extract over the 2,000-file corpus
# zipped against the same files unpacked; and OCR on 20 scanned pages of mailing labels (300 dpi,
# by bench/make-scans.py), as one PDF without text (its pages one per worker) and as 20 PNG
# files (one file per worker), in pages per second (report only; skipped without Tesseract).
# Runs alternate so both sides see the same load; prints the medians and their ratios. The
# documents are generated on first use (made from corpus-like text by bench/make-documents.py;
# nothing beyond Python is needed; the scans also need pdftoppm).
#
# Usage: bench/compare-documents.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/common.sh
source "$here/common.sh"
handle_script_options "$@"
build="${1:-$here/../build}"
runs="${2:-3}"
extract="$build/tallistro-extract"
command -v pdftotext >/dev/null || { echo "pdftotext is needed: apt-get install poppler-utils" >&2; exit 1; }
[ -x "$extract" ] || { echo "build first: $extract is missing" >&2; exit 1; }
ensure_corpus
docs="${TALLISTRO_DOCUMENTS:-${TMPDIR:-/tmp}/tallistro-documents}"
if [ ! -f "$docs/corpus.zip" ] || [ ! -f "$docs/mail.mbox" ] || [ ! -f "$docs/addresses.xlsx" ]; then
  echo "generating the documents in $docs ..." >&2
  python3 "$here/make-documents.py" "$docs" 200 "$corpus"
fi
cat "$docs"/pdf/* "$docs"/docx/* "$docs/corpus.zip" "$docs/mail.mbox" "$docs/addresses.xlsx" >/dev/null
have_xlsx2csv=$(command -v xlsx2csv >/dev/null && echo yes || echo no)
scan_pages=20
ocr=false
if [ -x /usr/bin/tesseract ] && [ -x /usr/bin/pdftoppm ]; then
  ocr=true
  if [ ! -f "$docs/scans/scanned.pdf" ]; then
    echo "generating $scan_pages scanned pages in $docs/scans ..." >&2
    python3 "$here/make-scans.py" "$docs/scans" "$scan_pages"
  fi
  cat "$docs/scans/scanned.pdf" "$docs"/scans/scans/* >/dev/null
fi

# "WALL CPU": the seconds a command takes and the processor seconds it and its children use
# (user + system), its output discarded. On a shared machine the wall ratios of parallel work
# depend on how much of the cores the session gets (the kernel shares them between sessions,
# whatever their thread counts); the processor seconds and the load show how it was.
measure() {
  local TIMEFORMAT='%R %U %S' report
  report=$({ time "$@" >/dev/null 2>&3; } 3>&2 2>&1)
  echo "$report" | awk '{ print $1, $2 + $3 }'
}
wall() { cut -d' ' -f1; }
cpu() { cut -d' ' -f2; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

pdftotext_each() {
  local f
  for f in "$docs"/pdf/*.pdf; do pdftotext -enc UTF-8 -eol unix "$f" - >/dev/null; done
}
# A pure processor loop (no memory traffic, no input or output) of about a second, twice:
# one after the other, and side by side.
spin() { awk 'BEGIN { for (i = 0; i < 15000000; i++) s += i % 7; print s }' >/dev/null; }
spin_serial() { spin; spin; }
spin_parallel() { spin & spin & wait; }

# OCR of the scans: the blocks found (one jsonl line each) go to FILE, against the labels
# typeset (16 a page), so what OCR misread shows; each scan's note stays off the terminal.
ocr_blocks() { "$extract" --format jsonl "$1" 2>/dev/null | wc -l >"$2"; }

pdf_ours=(); pdf_theirs=(); docx=(); mail=(); xlsx_ours=(); xlsx_theirs=(); zipped=(); unpacked=(); serial=(); parallel=()
ocr_pdf=(); ocr_images=()
load_before=$(load)
for ((i = 0; i < runs; i++)); do
  pdf_ours+=("$(measure "$extract" --mode 8 "$docs/pdf")")
  pdf_theirs+=("$(measure pdftotext_each)")
  docx+=("$(measure "$extract" --mode 8 "$docs/docx")")
  mail+=("$(measure "$extract" --mode 8 "$docs/mail.mbox")")
  xlsx_ours+=("$(measure "$extract" --mode 8 "$docs/addresses.xlsx")")
  if [ "$have_xlsx2csv" = yes ]; then xlsx_theirs+=("$(measure xlsx2csv "$docs/addresses.xlsx")"); fi
  zipped+=("$(measure "$extract" --mode 8 "$docs/corpus.zip")")
  unpacked+=("$(measure "$extract" --mode 8 "$corpus")")
  serial+=("$(measure spin_serial)")
  parallel+=("$(measure spin_parallel)")
  if $ocr; then
    ocr_pdf+=("$(measure ocr_blocks "$docs/scans/scanned.pdf" "$docs/scans/found-pdf")")
    ocr_images+=("$(measure ocr_blocks "$docs/scans/scans" "$docs/scans/found-images")")
  fi
done
load_after=$(load)
walls() { local m; for m in "$@"; do wall <<<"$m"; done; }
cpus() { local m; for m in "$@"; do cpu <<<"$m"; done; }
t_pdf=$(walls "${pdf_ours[@]}" | median)
t_pdftotext=$(walls "${pdf_theirs[@]}" | median)
t_docx=$(walls "${docx[@]}" | median)
t_mail=$(walls "${mail[@]}" | median)
t_xlsx=$(walls "${xlsx_ours[@]}" | median)
mail_mb=$(echo "$(stat -c %s "$docs/mail.mbox") / 1048576" | bc -l)
t_zip=$(walls "${zipped[@]}" | median)
t_unpacked=$(walls "${unpacked[@]}" | median)
c_pdf=$(cpus "${pdf_ours[@]}" | median)
c_pdftotext=$(cpus "${pdf_theirs[@]}" | median)
c_zip=$(cpus "${zipped[@]}" | median)
c_unpacked=$(cpus "${unpacked[@]}" | median)
t_serial=$(walls "${serial[@]}" | median)
t_parallel=$(walls "${parallel[@]}" | median)
pdf_count=$(find "$docs/pdf" -name '*.pdf' | wc -l)
xml_mb=$(echo "$(cat "$docs/docx-xml-bytes") / 1048576" | bc -l)
zip_mb=$(echo "$(stat -c %s "$docs/corpus.zip") / 1048576" | bc -l)

# The same rows either way, or the times compare different work.
cmp -s <("$extract" --mode 8 "$docs/corpus.zip") <("$extract" --mode 8 "$corpus") ||
  { echo "the zipped corpus gives other rows than the unpacked one" >&2; exit 1; }

printf 'cores: %s   load average before: %s   after: %s\n' "$(nproc)" "$load_before" "$load_after"
printf 'PDFs (200):     tallistro-extract %.3f s   pdftotext one after another %.3f s   ratio: %.2fx (goal >= 1.7x)\n' \
  "$t_pdf" "$t_pdftotext" "$(echo "$t_pdftotext / $t_pdf" | bc -l)"
printf '                processor seconds: tallistro-extract %.3f   pdftotext %.3f   per PDF: %.1f ms against %.1f ms: %.2fx (goal <= 0.6x)\n' \
  "$c_pdf" "$c_pdftotext" "$(echo "1000 * $c_pdf / $pdf_count" | bc -l)" \
  "$(echo "1000 * $c_pdftotext / $pdf_count" | bc -l)" "$(echo "$c_pdf / $c_pdftotext" | bc -l)"
printf 'this machine:   a processor loop twice, one after the other %.3f s, side by side %.3f s: %.2fx (2x on two free cores)\n' \
  "$t_serial" "$t_parallel" "$(echo "$t_serial / $t_parallel" | bc -l)"
printf 'DOCX (200):     %.3f s for %.1f MB of document XML: %.0f MB/s\n' "$t_docx" "$xml_mb" "$(echo "$xml_mb / $t_docx" | bc -l)"
printf 'mail (10,000):  %.3f s for a %.1f MB mailbox: %.0f messages/s, %.1f MB/s (report only)\n' \
  "$t_mail" "$mail_mb" "$(echo "10000 / $t_mail" | bc -l)" "$(echo "$mail_mb / $t_mail" | bc -l)"
if [ "$have_xlsx2csv" = yes ]; then
  t_xlsx2csv=$(walls "${xlsx_theirs[@]}" | median)
  printf 'xlsx (50,000 rows): tallistro-extract %.3f s   xlsx2csv %.3f s   ratio: %.1fx (report only)\n' \
    "$t_xlsx" "$t_xlsx2csv" "$(echo "$t_xlsx2csv / $t_xlsx" | bc -l)"
else
  printf 'xlsx (50,000 rows): tallistro-extract %.3f s   (xlsx2csv is not installed: apt-get install xlsx2csv)\n' "$t_xlsx"
fi
printf 'corpus (2000):  zipped (%.0f MB) %.3f s   unpacked %.3f s   ratio (unpacked time / zipped time): %.2fx (goal >= 0.8x)\n' \
  "$zip_mb" "$t_zip" "$t_unpacked" "$(echo "$t_unpacked / $t_zip" | bc -l)"
printf '                processor seconds: zipped %.3f   unpacked %.3f\n' "$c_zip" "$c_unpacked"
echo "                (the zip is made by Python's zipfile, ZIP_DEFLATED at zlib's default level 6;" \
  "inflating it takes most of the zipped run's processor time)"
if $ocr; then
  t_ocr_pdf=$(walls "${ocr_pdf[@]}" | median)
  t_ocr_images=$(walls "${ocr_images[@]}" | median)
  found_pdf=$(cat "$docs/scans/found-pdf")
  found_images=$(cat "$docs/scans/found-images")
  printf 'OCR (%d pages): one scanned PDF %.3f s: %.2f pages/s   %d PNG files %.3f s: %.2f pages/s (report only)\n' \
    "$scan_pages" "$t_ocr_pdf" "$(echo "$scan_pages / $t_ocr_pdf" | bc -l)" "$scan_pages" \
    "$t_ocr_images" "$(echo "$scan_pages / $t_ocr_images" | bc -l)"
  printf '                processor seconds: PDF %.3f   PNG files %.3f   blocks found: %d and %d of %d labels\n' \
    "$(cpus "${ocr_pdf[@]}" | median)" "$(cpus "${ocr_images[@]}" | median)" \
    "$found_pdf" "$found_images" "$((scan_pages * 16))"
else
  echo "OCR:            skipped (apt-get install tesseract-ocr tesseract-ocr-eng poppler-utils)"
fi
