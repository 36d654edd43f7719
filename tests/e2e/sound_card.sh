#!/usr/bin/env bash
# The scenario's sound card, put in and taken out: a PulseAudio null sink,
# kept running by a silent stream (so that its recording follows the wall
# clock) and recorded, appended to the run's recording, from the moment it
# is in.
#   sound_card.sh plug     loads the sink and starts its clock and recorder
#   sound_card.sh unplug   unloads the sink, which ends them
# The run is described by the environment run_scenario.sh sets: QOM_E2E_WORK
# (the state is kept in its "sound-card" folder), QOM_E2E_SINK (the sink's
# name) and QOM_E2E_RECORDING.
#
# An unplug while a program plays is a lost device only on a sound server
# that has no other sink to move the program's stream to: scenarios that do
# it run with a server of their own (run_scenario.sh --own-sound-server).
set -uo pipefail
state="$QOM_E2E_WORK/sound-card"
mkdir -p "$state"
format=(--format=s16le --rate=44100 --channels=1)

stop_pid() {
  local file="$state/$1" pid i
  [ -f "$file" ] || return 0
  pid=$(tr -dc '0-9' <"$file")
  rm -f "$file"
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  # Started by an earlier call, so not ours to wait for: watched instead.
  for i in $(seq 1 25); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.02
  done
  kill -9 "$pid" 2>/dev/null
  return 0
}

plug() {
  [ -f "$state/module" ] && { echo "sound_card: the sink is in already" >&2; return 1; }
  local module size i
  module=$(pactl load-module module-null-sink "sink_name=$QOM_E2E_SINK" rate=44100) ||
    { echo "sound_card: could not load the null sink" >&2; return 1; }
  echo "$module" >"$state/module"
  pacat -d "$QOM_E2E_SINK" --raw "${format[@]}" </dev/zero >/dev/null 2>&1 &
  echo $! >"$state/clock"
  # Whole samples before the new part, so that the recording stays aligned.
  touch "$QOM_E2E_RECORDING"
  size=$(stat -c %s "$QOM_E2E_RECORDING")
  [ $((size % 2)) -eq 0 ] || printf '\0' >>"$QOM_E2E_RECORDING"
  size=$(stat -c %s "$QOM_E2E_RECORDING")
  parec -d "$QOM_E2E_SINK.monitor" --raw "${format[@]}" --latency-msec=50 \
    >>"$QOM_E2E_RECORDING" 2>/dev/null </dev/null &
  echo $! >"$state/recorder"
  # parec takes a moment to deliver its first data; a slow one is not an
  # error (the scenarios wait for sound anyway).
  for i in $(seq 1 100); do
    [ "$(stat -c %s "$QOM_E2E_RECORDING")" -gt "$size" ] && return 0
    sleep 0.05
  done
  echo "sound_card: no recording yet after 5 s" >&2
  return 0
}

unplug() {
  # The sink first, in one step: its streams end with it, the program's and
  # the recorder's at the same moment (pacat and parec take a while to end
  # on a signal).
  if [ -f "$state/module" ]; then
    pactl unload-module "$(tr -dc '0-9' <"$state/module")" >/dev/null 2>&1
    rm -f "$state/module"
  fi
  stop_pid recorder
  stop_pid clock
  # The time without a card reads as silence: three seconds of it, so that
  # the last seconds of the recording are silent until the next plug's
  # recorder delivers.
  [ -f "$QOM_E2E_RECORDING" ] && head -c $((3 * 44100 * 2)) /dev/zero >>"$QOM_E2E_RECORDING"
  return 0
}

case ${1:-} in
  plug) plug ;;
  unplug) unplug ;;
  *) echo "usage: $0 plug|unplug" >&2; exit 2 ;;
esac
