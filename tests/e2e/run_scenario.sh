#!/usr/bin/env bash
# Runs one end-to-end scenario program the way a user's session would hold
# it: on an X display of its own (a Wine desktop of its own, so scenarios
# running side by side never click into each other's windows), with a sound
# card of its own (a PulseAudio null sink whose monitor is recorded from the
# start), and with a work folder holding the MP3 files the user will pick.
#
# Usage: run_scenario.sh --prefix WINEPREFIX [--own-sound-server] program.exe [gtest arguments]
#
# With --own-sound-server the sink is the only one of a PulseAudio server
# started for this run alone, so that the scenario may take it out
# (sound_card.sh unplug) and the program's stream has nowhere else to go;
# on the server of the whole test run, PulseAudio would move it to another
# sink, another scenario's.
#
# The scenario program finds everything through the environment:
#   QOM_E2E_WORK       the work folder (a Unix path); the program writes its
#                      exit status to QOM_E2E_WORK/result
#   QOM_E2E_RECORDING  the raw recording of the sink (s16le, 44.1 kHz, mono)
#   QOM_E2E_SCRIPTS    this folder (sink_level.sh, screenshot.sh, sound_card.sh)
#   QOM_E2E_SINK       the sink's name
#   QOM_E2E_OWN_SOUND_SERVER  1 when the run has a server of its own
# Without --own-sound-server a PulseAudio server must be running (make test
# starts one).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ "${1:-}" = "--prefix" ] || { echo "usage: $0 --prefix PREFIX program [args]" >&2; exit 2; }
prefix=$2; shift 2
own_server=""
if [ "${1:-}" = "--own-sound-server" ]; then own_server=1; shift; fi
program=$1; shift
. "$here/../../scripts/wine-env.sh"
export WINEPREFIX=$prefix

# Longer than any scenario, shorter than the ctest timeout, so that the
# clean-up below still runs when a scenario hangs.
limit=${QOM_E2E_TIME_LIMIT:-480}

work=$(mktemp -d /tmp/qom-e2e.XXXXXX)
run_id=$(basename "$work")
desktop="qom-e2e-${run_id#qom-e2e.}"
xvfb_pid=""
server_pid=""

# Processes of this run only: they carry its marker in their environment and
# are the scenario program, a qom.exe it started, or the run's desktop.
end_run_processes() {
  local dir pid cmdline
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [ "$pid" = "$$" ] && continue
    tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qx "QOM_E2E_RUN=$run_id" || continue
    cmdline=$(tr '\0' ' ' 2>/dev/null <"$dir/cmdline")
    case $cmdline in
      *qom.exe*|*"$(basename "$program")"*|*"$desktop"*) kill -9 "$pid" 2>/dev/null ;;
    esac
  done
}

clean_up() {
  end_run_processes
  [ -n "${QOM_E2E_SINK:-}" ] && bash "$here/sound_card.sh" unplug
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null
    for _ in $(seq 1 100); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.05; done
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap clean_up EXIT
trap 'exit 130' INT TERM

# The display: Xvfb picks a free number itself, so parallel runs never race.
. "$here/../../scripts/xvfb.sh"
qom_xvfb_start 1024x768 "$work/xvfb.log" || { xvfb_pid=$QOM_XVFB_PID; echo "e2e: could not start Xvfb" >&2; cat "$work/xvfb.log" >&2; exit 1; }
xvfb_pid=$QOM_XVFB_PID

# The sound server of this run alone: no sink but the one below. Its socket
# lives in a folder only this run uses; the clients of the run (pactl, the
# program under Wine) find it through PULSE_SERVER.
if [ -n "$own_server" ]; then
  export PULSE_RUNTIME_PATH=$work/pulse
  mkdir -m 700 "$PULSE_RUNTIME_PATH"
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n --use-pid-file=yes \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$PULSE_RUNTIME_PATH/native" \
    >"$work/pulse.log" 2>&1 || { echo "e2e: could not start a sound server" >&2; cat "$work/pulse.log" >&2; exit 1; }
  export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
  for _ in $(seq 1 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  server_pid=$(tr -dc '0-9' 2>/dev/null <"$PULSE_RUNTIME_PATH/pid")
fi

# The sound card: a null sink for this run, kept running by a silent stream
# so that the recording follows the wall clock, and recorded from now on.
pactl info >/dev/null 2>&1 || { echo "e2e: no PulseAudio server (XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-unset})" >&2; exit 1; }
export QOM_E2E_WORK=$work
export QOM_E2E_RECORDING=$work/sink.raw
export QOM_E2E_SINK="qom_e2e_${run_id#qom-e2e.}"
export QOM_E2E_OWN_SOUND_SERVER=${own_server:-0}
bash "$here/sound_card.sh" plug || { echo "e2e: could not make the null sink" >&2; exit 1; }

# The music the user will pick.
bash "$here/make_music.sh" "$work/music" || { echo "e2e: could not make the test music" >&2; exit 1; }

[ -f "$prefix/.qom-ready" ] || bash "$here/../../scripts/wine-prefix.sh" "$prefix" || exit 1

export PULSE_SINK=$QOM_E2E_SINK
export QOM_E2E_SCRIPTS=$here
export QOM_E2E_RUN=$run_id
# Output goes through a file: Wine's helper processes outlive the program and
# would keep a pipe open.
timeout -s KILL "$limit" wine explorer "/desktop=$desktop,1024x768" "$program" --gtest_color=no "$@" \
  >"$work/output" 2>&1 </dev/null
cat "$work/output"
status=$(tr -dc '0-9' 2>/dev/null <"$work/result")
if [ -z "$status" ]; then
  echo "e2e: the scenario program ended without a result (crashed or was stopped after ${limit}s)" >&2
  exit 1
fi
exit "$status"
