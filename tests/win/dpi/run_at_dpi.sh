#!/usr/bin/env bash
# Runs a Windows test program on a screen of another scale: a Wine prefix of
# its own whose LogPixels is DPI (Wine reads it when the prefix's server
# starts), with a virtual desktop and an X display large enough for the
# scaled window.
#
# Usage: run_at_dpi.sh --prefix PREFIX --dpi DPI [--pictures DIR] program.exe [args]
#        run_at_dpi.sh --prefix PREFIX --dpi DPI --prepare
# With --pictures, the program's BMP pictures become PNG files in DIR; with
# --prepare it only makes the prefix (make test does so before its tests).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
prefix="" dpi="" pictures="" prepare=""
while [ $# -gt 0 ]; do
  case $1 in
    --prefix) prefix=$2; shift 2 ;;
    --dpi) dpi=$2; shift 2 ;;
    --pictures) pictures=$2; shift 2 ;;
    --prepare) prepare=1; shift ;;
    *) break ;;
  esac
done
[ -n "$prefix" ] && [ -n "$dpi" ] && { [ -n "$prepare" ] || [ $# -ge 1 ]; } ||
  { echo "usage: $0 --prefix PREFIX --dpi DPI [--pictures DIR] program [args] | --prepare" >&2; exit 2; }
program=${1:-}
[ $# -eq 0 ] || shift
. "$root/scripts/wine-env.sh"
export WINEPREFIX=$prefix

if [ ! -f "$prefix/.qom-dpi-$dpi" ]; then
  rm -f "$prefix/.qom-ready"
  bash "$root/scripts/wine-prefix.sh" "$prefix" || exit 1
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1600x1200 /f >/dev/null 2>&1
  wineserver -w
  touch "$prefix/.qom-dpi-$dpi"
fi
[ -z "$prepare" ] || exit 0

work=$(mktemp -d /tmp/qom-dpi.XXXXXX)
xvfb_pid=""
clean_up() {
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap clean_up EXIT
trap 'exit 130' INT TERM

# A display of its own, so that the desktop of this prefix fits on it.
. "$root/scripts/xvfb.sh"
qom_xvfb_start 1600x1200 "$work/xvfb.log" || { xvfb_pid=$QOM_XVFB_PID; echo "dpi: could not start Xvfb" >&2; exit 1; }
xvfb_pid=$QOM_XVFB_PID

export QOM_TEST_DPI=$dpi
if [ -n "$pictures" ]; then
  mkdir -p "$work/pictures"
  export QOM_TEST_PICTURES="Z:${work//\//\\}\\pictures"
fi
# Output goes through a file: Wine's helper processes outlive the program.
timeout -s KILL 300 wine "$program" --gtest_color=no "$@" >"$work/output" 2>&1 </dev/null
status=$?
cat "$work/output"
if [ -n "$pictures" ]; then
  mkdir -p "$pictures"
  for picture in "$work"/pictures/*.bmp; do
    [ -f "$picture" ] || continue
    convert "$picture" "$pictures/$(basename "${picture%.bmp}").png" || status=1
  done
fi
exit $status
