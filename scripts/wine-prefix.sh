#!/usr/bin/env bash
# Makes the Wine prefix PREFIX unless it is there already: one virtual desktop
# for every process (so one test program can see another's windows).
#
# Tests started together (ctest -j on a fresh tree) all find the prefix
# missing: the first to take the lock beside the prefix makes it, the others
# wait for the lock and then find it ready.
set -euo pipefail
prefix=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
export WINEPREFIX=$prefix
if [ -f "$prefix/.qom-ready" ]; then exit 0; fi
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/.qom-ready" ]; then exit 0; fi
rm -rf "$prefix"
mkdir -p "$prefix"
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
wineserver -w
touch "$prefix/.qom-ready"
