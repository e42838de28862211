#!/usr/bin/env bash
# Every script in bench/ and scripts/ (every file there that starts with "#!") answers --help
# with its usage and exit 0, and refuses an unknown option with a non-zero exit, writing
# nothing in either case: a mistyped option must never be taken for a folder to fill.
# A script whose text does not mention --help fails without being run, since running it
# would do its real work.
#
# Usage: tests/scripts/check-script-options.sh SOURCE_DIR
set -u
root="$(cd "${1:?usage: check-script-options.sh SOURCE_DIR}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $script: $*"; failures=$((failures + 1)); }

for script in "$root"/bench/* "$root"/scripts/*; do
  [ -f "$script" ] && [ "$(head -c 2 "$script")" = "#!" ] || continue
  case "$(head -n 1 "$script")" in
    *python*) interpreter=python3 ;;
    *) interpreter=bash ;;
  esac
  if ! grep -q -- '--help\|handle_script_options\|argparse' "$script"; then
    fail "does not handle --help"
    continue
  fi
  for option in --help --no-such-option; do
    box="$work/box"
    rm -rf "$box" && mkdir -p "$box/cwd" "$box/tmp"
    (cd "$box/cwd" && TMPDIR="$box/tmp" timeout 30 "$interpreter" "$script" "$option" \
      >"$work/out" 2>"$work/err" </dev/null)
    status=$?
    if [ "$option" = --help ]; then
      [ "$status" = 0 ] || fail "--help exits $status"
      grep -qi usage "$work/out" || fail "--help prints no usage"
    else
      [ "$status" != 0 ] || fail "$option is accepted"
      [ -s "$work/err" ] || fail "$option is refused without a word on standard error"
    fi
    written="$(find "$box" -mindepth 2)"
    [ -z "$written" ] || fail "$option wrote $written"
  done
done
echo "$failures script check(s) failed"
[ "$failures" = 0 ]
