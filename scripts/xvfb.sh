# Sourced: qom_xvfb_start SIZE [LOG] starts a virtual display that picks a
# free number itself (-displayfd), so runs started at the same moment never
# share one. Sets QOM_XVFB_PID, exports DISPLAY; returns 1 without a display.
qom_xvfb_start() {
  local size=$1 log=${2:-/dev/null} fdfile display="" i
  fdfile=$(mktemp /tmp/qom-display.XXXXXX)
  exec 3>"$fdfile"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp >"$log" 2>&1 &
  QOM_XVFB_PID=$!
  exec 3>&-
  for i in $(seq 1 100); do
    display=$(tr -dc '0-9' <"$fdfile")
    [ -n "$display" ] && break
    kill -0 "$QOM_XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$fdfile"
  [ -n "$display" ] || return 1
  export DISPLAY=":$display"
}
