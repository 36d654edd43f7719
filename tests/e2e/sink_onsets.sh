#!/usr/bin/env bash
# Prints where sounds begin in the last SECONDS of a raw recording of the
# sink (s16le, 44.1 kHz, mono) that is still growing: one line per sound,
# its first sample above a tenth of the test tones' level after at least
# 0.3 s below it, in seconds from the start of that stretch, to the sample.
# Usage: sink_onsets.sh RECORDING SECONDS
set -euo pipefail
recording=$1
seconds=$2
want=$(awk "BEGIN { printf \"%d\", $seconds * 44100 * 2 }")
size=$(stat -c %s "$recording")
size=$((size - size % 2))
[ "$size" -ge "$want" ] || { echo "recording too short: $size bytes" >&2; exit 1; }
head -c "$size" "$recording" | tail -c "$want" | python3 -c '
import array, sys
samples = array.array("h", sys.stdin.buffer.read())
quiet, last = int(0.3 * 44100), -int(0.3 * 44100)
for i, s in enumerate(samples):
    if abs(s) >= 1000:
        if i - last >= quiet:
            print(f"{i / 44100:.6f}")
        last = i
'
