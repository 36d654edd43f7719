#!/usr/bin/env bash
# A real qom.exe under Wine, started, edited, left idle and closed, with N
# saved tasks (exe_startup_bench_win.exe, whose head says what it measures),
# after a measure of the wine server with no qom.exe running. The exe is the
# win32 tree's (optimised, as released, with its debug information). As root
# it runs in a network namespace with the loopback only, so nothing the
# program does leaves the machine (its copies have the time sync off as
# well). Run by hand, after `bash scripts/build.sh win32`; with the default
# N it takes about ten minutes.
# Usage: bench/exe_startup_bench.sh [IDLE_SECONDS [N...]]   (default 60, N 100 10000 100000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" = 0 ] && [ -z "${QOM_BENCH_IN_NAMESPACE:-}" ] && command -v ip >/dev/null &&
   unshare -n true 2>/dev/null; then
  # The prefix is made out here: wineboot does not finish inside the namespace.
  QOM_ROOT=$root bash "$root/scripts/wine-prefix.sh" "$root/build/win32/wineprefix"
  QOM_BENCH_IN_NAMESPACE=1 exec unshare -n bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$@"
fi
tree=$root/build/win32
export QOM_ROOT=$root
. "$root/scripts/services.sh"
trap qom_stop_services EXIT
qom_start_display
prefix=$tree/wineprefix
qom_start_wineserver "$prefix"
. "$root/scripts/wine-env.sh"
export WINEPREFIX=$prefix
wine "$tree/exe_startup_bench_win.exe" "${@:-60}" 2>/dev/null | tr -d '\r'
