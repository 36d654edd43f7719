#!/usr/bin/env bash
# Emulator for ctest: runs a Windows program under Wine in the build tree's
# prefix. Usage: wine-exec.sh --prefix PREFIX program.exe [args...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ "$1" = "--prefix" ] || { echo "usage: $0 --prefix PREFIX program [args]" >&2; exit 2; }
prefix=$2; shift 2
. "$here/wine-env.sh"
export WINEPREFIX=$prefix
[ -f "$prefix/.qom-ready" ] || "$here/wine-prefix.sh" "$prefix"
exec wine "$@"
