#!/usr/bin/env bash
# Prints the RMS amplitude (0 to 1, as sox measures it) of the last SECONDS
# of a raw recording of the sink (s16le, 44.1 kHz, mono) that is still
# growing. Usage: sink_level.sh RECORDING SECONDS
set -euo pipefail
recording=$1
seconds=$2
want=$(awk "BEGIN { printf \"%d\", $seconds * 44100 * 2 }")
size=$(stat -c %s "$recording")
size=$((size - size % 2))
[ "$size" -ge "$want" ] || { echo "recording too short: $size bytes" >&2; exit 1; }
head -c "$size" "$recording" | tail -c "$want" |
  sox -t raw -r 44100 -e signed -b 16 -c 1 - -n stat 2>&1 |
  awk '/^RMS +amplitude:/ { print $3; found = 1 } END { exit !found }'
