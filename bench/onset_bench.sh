#!/usr/bin/env bash
# The onset of a bell at the sound card: the real qom.exe under Wine, one
# ticked task at each of COUNT minutes playing a tone, its start timed at a
# PulseAudio null sink against its minute's boundary; beside it, the tone
# that tone_at_boundary_bench_win.exe writes straight to the device at
# second 30 of each minute (the limit of this machine). Run by hand, after
# `make test` or `bash scripts/build.sh win32`; takes COUNT + 1 minutes.
# Usage: bench/onset_bench.sh [COUNT] [AHEAD]   (default 10, 0)
#
# With AHEAD seconds (up to 20, so that the first bell still comes after the
# program's first sync), the program asks a time server on 127.0.0.1 that runs
# that much ahead of this PC's clock (sntp_server.py): each bell is then due
# AHEAD seconds before the PC's minute, and is timed against that moment,
# the server's minute.
#
# The recording runs at the sink's clock from its start, so times in it are
# exact relative to each other; its start itself is known only to parec's
# latency. The figures are therefore given relative to the fastest control
# tone, taken as 0 ms.
set -euo pipefail
count=${1:-10}
ahead=${2:-0}
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$root/build/win32
export QOM_ROOT=$root
. "$root/scripts/services.sh"
work=$(mktemp -d /tmp/qom-onset.XXXXXX)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  qom_stop_services
  rm -rf "$work"
}
trap finish EXIT
qom_start_wine_with_sound "$tree/wineprefix"

format=(--format=s16le --rate=44100 --channels=1)
pacat -d out --raw "${format[@]}" </dev/zero >/dev/null 2>&1 &
pids+=($!)
parec -d out.monitor --raw "${format[@]}" --latency-msec=20 >"$work/sink.raw" 2>/dev/null &
pids+=($!)

# The program's folder: qom.exe, a tone of 0.5 s as the task's music, a
# task per minute (loop count 1, volume 100), every one ticked.
mkdir -p "$work/app/QOMdata/sound"
cp "$tree/run/qom.exe" "$work/app/"
if [ "$ahead" != 0 ]; then
  coproc server { exec python3 "$root/bench/sntp_server.py" "$ahead"; }
  pids+=($server_PID)
  read -r port <&"${server[0]}"
  printf '[\xd0\xa3\xca\xb1]\r\n\xb7\xfe\xce\xf1\xc6\xf7=127.0.0.1:%s\r\n' "$port" >"$work/app/QOMdata/qomin.ini"
else
  # The PC's own clock: the time sync off.
  printf '[\xd1\xa1\xd4\xf1\xbf\xf2]\r\n\xd1\xa1\xd4\xf1\xbf\xf2\xd7\xd4\xb6\xaf\xd0\xa3\xd7\xbc\xca\xb1\xbc\xe4=\xbc\xd9\r\n' >"$work/app/QOMdata/qomin.ini"
fi
sox -D -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 0.5 sine 440 gain -6
lame --quiet -b 128 "$work/tone.wav" "$work/app/QOMdata/sound/tone.mp3"
now=$(date +%s)
first=$(( (now + 45) / 60 * 60 + 60 ))
music="Z:${work//\//\\}\\app\\QOMdata\\sound\\tone.mp3"
python3 - "$work/app/QOMdata" "$first" "$count" "$music" <<'PY'
import struct, sys, time
folder, first, count, music = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
def record(kind, text):
    return bytes([kind]) + struct.pack('<iiii', -1, -1, 0, 0) + text.encode('gbk') + b'\0\0'
tasks, flags = b'', '[列表框单选]\r\n'
for i in range(count):
    start = time.localtime(first + 60 * i)
    end = time.localtime(first + 60 * i + 50 * 60)
    cells = ['', str(i + 1), f'{start.tm_hour}:{start.tm_min}', f'{end.tm_hour}:{end.tm_min}', '1', music, '100']
    tasks += b''.join(record(0 if c == 0 else 1, t) for c, t in enumerate(cells))
    flags += f'{i}=1\r\n'
open(folder + '/qomin2.ebb', 'wb').write(tasks)
open(folder + '/qomin3.ini', 'wb').write(flags.encode('gbk'))
PY

export PULSE_SINK=out
(cd "$work/app" && exec wine qom.exe >/dev/null 2>&1) &
pids+=($!)
wine "$tree/tone_at_boundary_bench_win.exe" "$first" "$count" >"$work/control.log" 2>&1 &
control=$!
pids+=($control)
echo "onset_bench: $count boundaries from $(date -d @"$first" +%T), until $(date -d @$((first + 60 * count)) +%T)"
wait "$control" || true
sleep 2

python3 - "$work/sink.raw" "$count" "$ahead" <<'PY'
import array, statistics, sys
samples = array.array('h', open(sys.argv[1], 'rb').read())
count = int(sys.argv[2])
ahead = float(sys.argv[3])
rate, threshold, quiet = 44100, 1000, int(0.3 * 44100)
onsets, last_loud = [], -quiet
for i, s in enumerate(samples):
    if abs(s) >= threshold:
        if i - last_loud >= quiet:
            onsets.append(i / rate)
        last_loud = i
if len(onsets) != 2 * count:
    print(f"onset_bench: {len(onsets)} onsets heard, {2 * count} expected; no figures")
    sys.exit(1)
# Alternating: the bell at second 0 of minute i, the control at second 30.
# The sink's clock runs a little off the wall clock (a few milliseconds a
# minute): a straight line through the control tones maps the recording to
# the wall clock, and the fastest control tone is taken as 0 ms.
bells = [onsets[2 * i] for i in range(count)]
controls = [onsets[2 * i + 1] for i in range(count)]
nominal = [60 * i + 30 for i in range(count)]
mean_x, mean_y = statistics.mean(nominal), statistics.mean(controls)
slope = (sum((x - mean_x) * (y - mean_y) for x, y in zip(nominal, controls)) /
         sum((x - mean_x) ** 2 for x in nominal)) if count > 1 else 1.0
at = lambda x: mean_y + slope * (x - mean_x)
controls = [c - at(x) for c, x in zip(controls, nominal)]
bells = [b - at(60 * i - ahead) for i, b in enumerate(bells)]
zero = min(controls)
bells = [1000 * (b - zero) for b in bells]
controls = [1000 * (c - zero) for c in controls]
print(f"sink clock against the wall clock: {1000 * 60 * (slope - 1):+.1f} ms a minute")
for i in range(count):
    print(f"boundary {i + 1:2}: qom {bells[i]:6.1f} ms   control {controls[i]:6.1f} ms")
if ahead:
    print(f"bells against the minutes of a time server {ahead:g} s ahead of the PC's clock")
print(f"qom:     median {statistics.median(bells):6.1f} ms, largest {max(bells):6.1f} ms")
print(f"control: median {statistics.median(controls):6.1f} ms, largest {max(controls):6.1f} ms")
PY
