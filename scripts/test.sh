#!/usr/bin/env bash
# `make test`: builds the trees and runs every test with ctest — the core
# natively (with sanitizers), the fuzz targets for a bounded time, the
# Windows tests under Wine for i686 and x86_64, on a private X display with
# a PulseAudio null sink, and the check of the release files (make dist).
set -uo pipefail
QOM_ROOT=$(cd "$(dirname "$0")/.." && pwd)
export QOM_ROOT
. "$QOM_ROOT/scripts/services.sh"
trap qom_stop_services EXIT
trap 'exit 130' INT TERM

# The tests run the real program, which asks time servers and sends to IP
# speakers: as root the tests run in a network namespace with the loopback
# device alone, so that a test that forgot to name its own server on
# 127.0.0.1 cannot send a packet off this machine. The build (which may
# install packages) runs first, outside, and so do the Wine prefixes; the
# display, the sound server and the wineservers are started inside, beside
# the tests, so that they all share the namespace's sockets.
if [ -z "${QOM_TESTS_IN_NAMESPACE:-}" ]; then
  bash "$QOM_ROOT/scripts/build.sh" || { echo "qom: build failed" >&2; exit 1; }
  # The Wine prefixes are made out here too: in a namespace without a
  # network, the devices wineboot starts never end and the prefix is never
  # finished.
  for tree in win32 win64; do
    bash "$QOM_ROOT/scripts/wine-prefix.sh" "$QOM_ROOT/build/$tree/wineprefix" || { echo "qom: no Wine prefix for $tree" >&2; exit 1; }
    for dpi in 120 144; do
      bash "$QOM_ROOT/tests/win/dpi/run_at_dpi.sh" --prefix "$QOM_ROOT/build/$tree/wineprefix-dpi$dpi" --dpi $dpi --prepare ||
        { echo "qom: no Wine prefix for $tree at $dpi dpi" >&2; exit 1; }
    done
  done
  if [ "$(id -u)" = 0 ] && command -v ip >/dev/null && unshare -n true 2>/dev/null; then
    QOM_TESTS_IN_NAMESPACE=1 exec unshare -n bash -c 'ip link set lo up && exec bash "$0"' "$0"
  fi
  echo "qom: the tests run with the machine's network (no network namespace without root)"
fi

qom_start_display || exit 1
qom_start_sound
jobs=$(nproc)
status=0
passed=0
failed=0

run_tree() {
  local tree=$1; shift
  echo
  echo "== tests: $tree"
  local log="$QOM_ROOT/build/$tree/ctest.log"
  ctest --test-dir "$QOM_ROOT/build/$tree" --output-on-failure "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  [ "$rc" -eq 0 ] || status=1
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  if [ -n "$line" ]; then
    bad=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
    passed=$((passed + total - bad)); failed=$((failed + bad))
  elif [ "$rc" -ne 0 ]; then
    failed=$((failed + 1))
  fi
}

run_tree native -j "$jobs"
run_tree fuzz -j "$jobs"
run_tree dist
for tree in win32 win64; do
  qom_start_wineserver "$QOM_ROOT/build/$tree/wineprefix"
done
run_tree win32 -j 4
run_tree win64 -j 4

echo
echo "qom: $passed passed, $failed failed"
exit $status
