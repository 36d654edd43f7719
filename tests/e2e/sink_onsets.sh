#!/usr/bin/env bash
# Prints where sounds begin in the last SECONDS of a raw recording of the
# sink (s16le, 44.1 kHz, mono) that is still growing: one line per sound,
# its first sample above a tenth of the test tones' level after at least
# 0.3 s below it, in seconds from the start of that stretch, to the sample.
# Usage: sink_onsets.sh RECORDING SECONDS
set -euo pipefail
. "$(dirname "$0")/recording_tail.sh"
recording_tail "$1" "$2" | python3 -c '
import array, sys
samples = array.array("h", sys.stdin.buffer.read())
quiet, last = int(0.3 * 44100), -int(0.3 * 44100)
for i, s in enumerate(samples):
    if abs(s) >= 1000:
        if i - last >= quiet:
            print(f"{i / 44100:.6f}")
        last = i
'
