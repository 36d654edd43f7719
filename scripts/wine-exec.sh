#!/usr/bin/env bash
# Emulator for ctest: runs a Windows program under Wine in the build tree's
# prefix. Usage:
#   wine-exec.sh --prefix PREFIX [--time-limit SECONDS] [--desktop NAME] program.exe [args...]
#
# With --desktop the program runs in a Wine desktop of its own, NAME: the
# foreground, the focus and the notification area are each desktop's own,
# so a test that uses them does not share them with the programs running
# beside it in the prefix's one desktop. (Wine puts a program into the
# desktop that the prefix's settings name for its file name.)
#
# The program's output goes through a file: Wine's helper processes
# (services, the desktop window) outlive the program and inherit its output,
# and ctest would otherwise wait for them to close the pipe.
#
# ctest ends a test that overruns its timeout with SIGKILL, which leaves no
# chance to print anything; the time limit (set below ctest's timeout) ends
# the program first, so its output is still seen. Whatever ends this script,
# the output is printed and the file removed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: $0 --prefix PREFIX [--time-limit SECONDS] [--desktop NAME] program [args]"
[ "${1:-}" = "--prefix" ] && [ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
prefix=$2; shift 2
limit=0
if [ "${1:-}" = "--time-limit" ]; then
  limit=${2:-}
  [[ $limit =~ ^[0-9]+$ ]] && [ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
  shift 2
fi
desktop=""
if [ "${1:-}" = "--desktop" ]; then
  desktop=${2:-}
  [[ $desktop =~ ^[A-Za-z0-9_-]+$ ]] && [ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
  shift 2
fi
. "$here/wine-env.sh"
export WINEPREFIX=$prefix
[ -f "$prefix/.qom-ready" ] || "$here/wine-prefix.sh" "$prefix" || exit 1
if [ -n "$desktop" ]; then
  program_name=$(basename "$1")
  wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$program_name\\Explorer" /v Desktop /d "$desktop" /f \
    >/dev/null 2>&1 </dev/null &&
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v "$desktop" /d 1024x768 /f >/dev/null 2>&1 </dev/null ||
    { echo "wine-exec: could not give $program_name the desktop $desktop" >&2; exit 1; }
fi

output=$(mktemp "${TMPDIR:-/tmp}/qom-wine-out.XXXXXX")
program=""
note=""
# Ends a program still running (timeout passes the signal on to wine),
# then prints what it wrote.
finish() {
  if [ -n "$program" ] && kill -TERM "$program" 2>/dev/null; then
    # Off this script's output, which ctest reads until every writer is gone.
    (
      trap 'kill "$nap" 2>/dev/null; exit 0' TERM
      sleep 5 & nap=$!
      wait "$nap" && kill -KILL "$program"
    ) >/dev/null 2>&1 &
    local killer=$!
    wait "$program" 2>/dev/null
    kill "$killer" 2>/dev/null
  fi
  cat "$output"
  [ -z "$note" ] || echo "wine-exec: $note"
  rm -f "$output"
}
trap finish EXIT
trap 'note="stopped by SIGTERM"; exit 143' TERM
trap 'note="stopped by SIGINT"; exit 130' INT
trap 'note="stopped by SIGHUP"; exit 129' HUP

# In the background, so that a signal to this script is handled at once
# rather than when the program ends.
if [ "$limit" -gt 0 ]; then
  timeout -k 10 "$limit" wine "$@" >"$output" 2>&1 </dev/null &
else
  wine "$@" >"$output" 2>&1 </dev/null &
fi
program=$!
wait "$program"
status=$?
program=""
if [ "$limit" -gt 0 ] && { [ $status -eq 124 ] || [ $status -eq 137 ]; }; then
  note="$1 did not end within ${limit}s and was stopped"
fi
exit $status
