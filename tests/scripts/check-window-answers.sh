#!/usr/bin/env bash
# The window program answers --help and --version on standard output without a display (an
# application object made without one would end the program), and refuses an unknown option
# on stderr with status 2, opening no window.
#
# Usage: tests/scripts/check-window-answers.sh TALLISTRO
set -u
program="${1:?usage: check-window-answers.sh TALLISTRO}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

for option in --help --version; do
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 30 "$program" "$option" \
    >"$work/out" 2>"$work/err" </dev/null
  status=$?
  [ "$status" -eq 0 ] || fail "$option: exit status $status: $(cat "$work/err")"
  [ -s "$work/err" ] && fail "$option wrote on stderr: $(cat "$work/err")"
  case "$option" in
    --help) expected="Usage: tallistro [FILE|FOLDER]..." ;;
    --version) expected="tallistro " ;;
  esac
  [ "$(head -c ${#expected} "$work/out")" = "$expected" ] ||
    fail "$option printed: $(head -n 1 "$work/out")"
done

QT_QPA_PLATFORM=offscreen timeout 30 "$program" --bogus >"$work/out" 2>"$work/err" </dev/null
status=$?
[ "$status" -eq 2 ] || fail "--bogus: exit status $status"
[ -s "$work/out" ] && fail "--bogus wrote on stdout"
grep -q "unknown option --bogus" "$work/err" || fail "--bogus: stderr says: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "the window's answers without a window: ok"
exit $((failures != 0))
