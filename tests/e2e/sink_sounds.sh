#!/usr/bin/env bash
# Prints the sounds in the last SECONDS of a raw recording of the sink
# (s16le, 44.1 kHz, mono) that is still growing, one line per sound: where
# it begins and ends, in seconds from the start of that stretch, and its
# pitch in Hz over its first and its last half second (0 for a shorter
# sound): the median of the pitches of the five tenths of a second there,
# each counted from zero crossings (the test tones are pure sines), so that
# a click or a moment's dropout in one of them does not count. A sound is a
# stretch above a tenth of the test tones' level with no 0.3 s below it.
# Usage: sink_sounds.sh RECORDING SECONDS
set -euo pipefail
. "$(dirname "$0")/recording_tail.sh"
recording_tail "$1" "$2" | python3 -c '
import array, sys
rate = 44100
samples = array.array("h", sys.stdin.buffer.read())

def pitch(begin, end):
    crossings, sign = [], 0
    for i in range(begin, end):
        s = samples[i]
        now = 1 if s > 200 else -1 if s < -200 else 0
        if now and now != sign:
            if sign:
                crossings.append(i)
            sign = now
    if len(crossings) < 3:
        return 0.0
    return (len(crossings) - 1) / 2 / ((crossings[-1] - crossings[0]) / rate)

def steady_pitch(begin):
    pieces = sorted(pitch(begin + k * tenth, begin + (k + 1) * tenth) for k in range(5))
    return pieces[2]

quiet, tenth = int(0.3 * rate), int(0.1 * rate)
sounds, first, last = [], None, None
for i, s in enumerate(samples):
    if abs(s) >= 1000:
        if first is None or i - last >= quiet:
            if first is not None:
                sounds.append((first, last + 1))
            first = i
        last = i
if first is not None:
    sounds.append((first, last + 1))
for begin, end in sounds:
    # A little way in from each edge, past the click of a start or a stop.
    margin = int(0.02 * rate)
    long_enough = end - begin >= 5 * tenth + 2 * margin
    head = steady_pitch(begin + margin) if long_enough else 0.0
    tail = steady_pitch(end - margin - 5 * tenth) if long_enough else 0.0
    print(f"{begin / rate:.3f} {end / rate:.3f} {head:.1f} {tail:.1f}")
'
