#!/usr/bin/env bash
# The seams of a repeated bell at the sound card under Wine: a 2 s and an
# 8 s tone (made here with sox and lame), each played over and over for
# SECONDS by seam_bench_win.exe through the program's decoders and the wave
# output into a PulseAudio null sink, whose monitor it records and searches
# for silences inside the tone. A tone longer than SECONDS comes last as
# the control: it has no seam in that time, so its silences are the machine's
# (a loaded machine starves the sound server now and then). Run by hand,
# after `bash scripts/build.sh win32`; takes about three times SECONDS.
# Usage: bench/seam_bench.sh [SECONDS]   (default 60)
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$root/build/win32
export QOM_ROOT=$root
. "$root/scripts/services.sh"
work=$(mktemp -d /tmp/qom-seams.XXXXXX)
finish() {
  qom_stop_services
  rm -rf "$work"
}
trap finish EXIT
qom_start_wine_with_sound "$tree/wineprefix"

for length in 2 8 $((seconds + 5)); do
  sox -D -n -r 44100 -c 1 -b 16 "$work/tone$length.wav" synth "$length" sine 1000 vol 0.5
  lame --quiet -b 64 "$work/tone$length.wav" "$work/tone$length.mp3"
  wine "$tree/seam_bench_win.exe" "Z:${work//\//\\}\\tone$length.mp3" "$seconds" 2>/dev/null | tr -d '\r'
done
