# Sourced by the scripts in scripts/ and bench/ before they do anything: -h/--help prints the
# script's usage (its opening comment) and exits 0; any other option is refused with exit 2,
# so an option can never be taken for a folder to fill or a build to run.
# shellcheck shell=bash

# The opening comment of the running script, from its second line to the first code line.
script_usage() {
  sed -n '2,/^[^#]/{/^[^#]/d;s/^# \{0,1\}//;p}' "$0"
}

handle_script_options() {
  local arg
  for arg in "$@"; do
    case "$arg" in
      -h|--help) script_usage; exit 0 ;;
      -?*) printf '%s: unknown option %s\n' "$(basename "$0")" "$arg" >&2; script_usage >&2; exit 2 ;;
    esac
  done
}
