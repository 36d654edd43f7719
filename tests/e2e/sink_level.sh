#!/usr/bin/env bash
# Prints the RMS amplitude (0 to 1, as sox measures it) of the last SECONDS
# of a raw recording of the sink (s16le, 44.1 kHz, mono) that is still
# growing. Usage: sink_level.sh RECORDING SECONDS
set -euo pipefail
. "$(dirname "$0")/recording_tail.sh"
recording_tail "$1" "$2" |
  sox -t raw -r 44100 -e signed -b 16 -c 1 - -n stat 2>&1 |
  awk '/^RMS +amplitude:/ { print $3; found = 1 } END { exit !found }'
