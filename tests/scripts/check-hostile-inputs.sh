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

# name | the note's text after "tallistro-extract: FILE"
while IFS='|' read -r name note; do
  timeout 60 prlimit --as=2500000000 "$extract" --mode 1 "$fixtures/$name" "$work/next.txt" \
    > "$work/out" 2> "$work/err"
  status=$?
  if [ "$status" != 1 ] || ! grep -qF "tallistro-extract: $fixtures/$name$note" "$work/err" ||
     ! grep -qx 'Erie PA 16501' "$work/out"; then
    echo "FAIL $name: status $status"; cat "$work/err"
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
done <<'CASES'
claims-4gib.zip|!/claims-4gib.txt: ZIP uncompressed data is wrong size
CASES
[ "$failures" = 0 ]
