#!/usr/bin/env bash
# `make run`: builds the shipped 32-bit qom.exe (and nothing else of the
# tree) and starts it under Wine from its own folder in the build tree
# (build/win32/run), in a Wine prefix of its own: `make test` ends the
# wineservers of its prefixes when it finishes, which must not end this
# program. On a machine without a display it starts a virtual one, saves a
# screenshot of the window once its log says that it is running, and keeps
# running until Ctrl-C.
set -uo pipefail
QOM_ROOT=$(cd "$(dirname "$0")/.." && pwd)
export QOM_ROOT
. "$QOM_ROOT/scripts/services.sh"
trap qom_stop_services EXIT
trap 'echo; exit 0' INT TERM

bash "$QOM_ROOT/scripts/build.sh" --target "qom wait_for_window_text" win32 || { echo "qom: build failed" >&2; exit 1; }

virtual=0
if [ -z "${DISPLAY:-}" ]; then
  qom_start_display || exit 1
  qom_start_sound
  virtual=1
fi
prefix="$QOM_ROOT/build/win32/run-wineprefix"
qom_start_wineserver "$prefix"
. "$QOM_ROOT/scripts/wine-env.sh"
export WINEPREFIX=$prefix

cd "$QOM_ROOT/build/win32/run"
wine qom.exe >/dev/null 2>&1 &
qom=$!
echo "qom: running $QOM_ROOT/build/win32/run/qom.exe (data in build/win32/run/QOMdata)"

if [ $virtual -eq 1 ]; then
  shot="$QOM_ROOT/build/screenshots/main-window.png"
  mkdir -p "$(dirname "$shot")"
  # The running line is the last of the start-up; a moment more for the
  # window to draw it.
  if wine "$QOM_ROOT/build/win32/wait_for_window_text.exe" QomMainWindow 运行中 120 >/dev/null 2>&1 </dev/null; then
    sleep 0.5
    if import -window root "$shot" 2>/dev/null; then
      echo "qom: virtual display $DISPLAY; screenshot of the window: $shot"
    fi
  else
    echo "qom: the window did not say that it is running within 120 s; no screenshot" >&2
  fi
  echo "qom: press Ctrl-C to stop"
fi
wait $qom
