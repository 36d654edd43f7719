# Sourced: starts and stops what the Windows tests and `make run` need — a
# private X display, a PulseAudio daemon with a null sink, wineservers.
# Everything started here is stopped by qom_stop_services (set as a trap).

QOM_STARTED_XVFB=""
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
QOM_STARTED_PULSE=""
QOM_WINE_PREFIXES=()

qom_start_display() {
  qom_xvfb_start 1280x800
  local status=$?
  QOM_STARTED_XVFB=$QOM_XVFB_PID
  [ $status -eq 0 ] || echo "qom: could not start Xvfb" >&2
  return $status
}

qom_start_sound() {
  export XDG_RUNTIME_DIR
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/qom-pulse.XXXXXX)
  chmod 700 "$XDG_RUNTIME_DIR"
  # A null sink named "out": the tests record its monitor.
  if pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
       --load="module-null-sink sink_name=out" \
       --load="module-native-protocol-unix" >/dev/null 2>&1; then
    QOM_STARTED_PULSE=1
    local i
    for i in $(seq 1 50); do
      pactl info >/dev/null 2>&1 && { pactl set-default-sink out >/dev/null 2>&1 || true; return 0; }
      sleep 0.1
    done
  fi
  echo "qom: could not start PulseAudio; sound tests will fail" >&2
  return 0
}

# Keeps one wineserver alive for the prefix while tests run.
qom_start_wineserver() {
  local prefix=$1
  bash "$QOM_ROOT/scripts/wine-prefix.sh" "$prefix"
  ( . "$QOM_ROOT/scripts/wine-env.sh"; WINEPREFIX=$prefix wineserver -p ) </dev/null >/dev/null 2>&1
  QOM_WINE_PREFIXES+=("$prefix")
}

# What a benchmark that runs the program under Wine needs: the display, the
# sound daemon, a wineserver for the prefix, and Wine's environment in this
# shell with WINEPREFIX set to the prefix.
qom_start_wine_with_sound() {
  local prefix=$1
  qom_start_display
  qom_start_sound
  qom_start_wineserver "$prefix"
  . "$QOM_ROOT/scripts/wine-env.sh"
  export WINEPREFIX=$prefix
}

qom_stop_services() {
  local prefix
  for prefix in "${QOM_WINE_PREFIXES[@]}"; do
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  done
  if [ -n "$QOM_STARTED_PULSE" ]; then
    pulseaudio --kill >/dev/null 2>&1 || true
    QOM_STARTED_PULSE=""
  fi
  if [ -n "$QOM_STARTED_XVFB" ]; then
    kill "$QOM_STARTED_XVFB" >/dev/null 2>&1 || true
    wait "$QOM_STARTED_XVFB" 2>/dev/null || true
    QOM_STARTED_XVFB=""
  fi
  [ -n "${XDG_RUNTIME_DIR:-}" ] && case $XDG_RUNTIME_DIR in /tmp/qom-pulse.*) rm -rf "$XDG_RUNTIME_DIR" ;; esac
  return 0
}
