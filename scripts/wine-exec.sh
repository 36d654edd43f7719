#!/usr/bin/env bash
# Emulator for ctest: runs a Windows program under Wine in the build tree's
# prefix. Usage: wine-exec.sh --prefix PREFIX program.exe [args...]
#
# The program's output goes through a file: Wine's helper processes
# (services, the desktop window) outlive the program and inherit its output,
# and ctest would otherwise wait for them to close the pipe.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ "${1:-}" = "--prefix" ] || { echo "usage: $0 --prefix PREFIX program [args]" >&2; exit 2; }
prefix=$2; shift 2
. "$here/wine-env.sh"
export WINEPREFIX=$prefix
[ -f "$prefix/.qom-ready" ] || "$here/wine-prefix.sh" "$prefix" || exit 1
output=$(mktemp /tmp/qom-wine-out.XXXXXX)
wine "$@" >"$output" 2>&1 </dev/null
status=$?
cat "$output"
rm -f "$output"
exit $status
