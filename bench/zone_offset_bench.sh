#!/usr/bin/env bash
# The offset between the local sound card's first sample and a zone's first
# packet: the real qom.exe under Wine, one ticked task at each of COUNT
# minutes on 本机 and a zone on 127.0.0.1 (PCMU, no lead), playing a tone.
# One Python process reads the PulseAudio null sink's monitor and the zone's
# port and stamps both on its one monotonic clock. The recording runs at the
# sink's clock, so its start is placed by the reads that came soonest after
# the samples they brought (a read cannot come before its samples exist),
# and a sample's time is that start plus its index over the rate. Prints,
# for every start, the first packet's arrival less the tone's first sample
# (positive: the network is later), and the median. Run by hand after
# `bash scripts/build.sh win32`; takes COUNT + 1 minutes.
# Usage: bench/zone_offset_bench.sh [COUNT]   (default 3)
set -euo pipefail
count=${1:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$root/build/win32
export QOM_ROOT=$root
. "$root/scripts/services.sh"
work=$(mktemp -d /tmp/qom-zone-offset.XXXXXX)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  qom_stop_services
  rm -rf "$work"
}
trap finish EXIT
qom_start_wine_with_sound "$tree/wineprefix"

# Keeps the sink's clock running between the bells, as onset_bench.sh does.
pacat -d out --raw --format=s16le --rate=44100 --channels=1 </dev/zero >/dev/null 2>&1 &
pids+=($!)

mkdir -p "$work/app/QOMdata/sound"
cp "$tree/run/qom.exe" "$work/app/"
# The PC's own clock: the time sync off.
printf '[\xd1\xa1\xd4\xf1\xbf\xf2]\r\n\xd1\xa1\xd4\xf1\xbf\xf2\xd7\xd4\xb6\xaf\xd0\xa3\xd7\xbc\xca\xb1\xbc\xe4=\xbc\xd9\r\n' >"$work/app/QOMdata/qomin.ini"
sox -D -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 0.5 sine 440 gain -6
lame --quiet -b 128 "$work/tone.wav" "$work/app/QOMdata/sound/tone.mp3"

# The measuring process: it binds the zone's two ports first and says which.
mkfifo "$work/port"
cat >"$work/meter.py" <<'PY'
import os, select, socket, statistics, subprocess, sys, time
port_path, count = sys.argv[1], int(sys.argv[2])
rate = 44100
rtp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
rtcp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for port in range(47000, 48000, 2):
    try:
        rtp.bind(('127.0.0.1', port))
        rtcp.bind(('127.0.0.1', port + 1))
        break
    except OSError:
        rtp.close(); rtcp.close()
        rtp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        rtcp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
with open(port_path, 'w') as f:
    f.write(f'{port}\n')
rec = subprocess.Popen(['parec', '-d', 'out.monitor', '--raw', '--format=s16le', f'--rate={rate}', '--channels=1',
                        '--latency-msec=10'], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
fd = rec.stdout.fileno()
samples = bytearray()
start = None          # the monotonic time of sample 0, by the soonest read
packets = []          # the arrival of each stream's first packet
streaming = False
byes = 0
while byes < count:
    ready, _, _ = select.select([fd, rtp, rtcp], [], [], 90)
    if not ready:
        break
    now = time.monotonic()
    if fd in ready:
        chunk = os.read(fd, 65536)
        if not chunk:
            break
        samples += chunk
        at = now - (len(samples) // 2) / rate
        start = at if start is None else min(start, at)
    if rtp in ready:
        data = rtp.recv(2048)
        if data[1] & 0x80:  # the marker: a stream's first packet
            packets.append(now)
    if rtcp in ready:
        data = rtcp.recv(2048)
        at = 0
        while at + 4 <= len(data):
            if data[at + 1] == 203:
                byes += 1
            at += ((data[at + 2] << 8 | data[at + 3]) + 1) * 4
# Let the sink's last half second come in, then stop recording.
deadline = time.monotonic() + 0.5
while time.monotonic() < deadline:
    r, _, _ = select.select([fd], [], [], 0.1)
    if r:
        chunk = os.read(fd, 65536)
        samples += chunk
rec.terminate()
import array
pcm = array.array('h', bytes(samples[:len(samples) // 2 * 2]))
threshold, quiet = 1000, int(0.3 * rate)
onsets, last_loud = [], -quiet
for i, s in enumerate(pcm):
    if abs(s) >= threshold:
        if i - last_loud >= quiet:
            onsets.append(start + i / rate)
        last_loud = i
if len(onsets) != count or len(packets) != count:
    print(f"zone_offset_bench: {len(onsets)} tones at the sink and {len(packets)} streams, {count} expected; no figures")
    sys.exit(1)
offsets = [1000 * (p - o) for p, o in zip(packets, onsets)]
for i, o in enumerate(offsets):
    print(f"start {i + 1}: first packet {o:+7.1f} ms after the sound card's first sample")
print(f"offset of the first packet against the sound card's first sample: median {statistics.median(offsets):+.1f} ms, "
      f"from {min(offsets):+.1f} to {max(offsets):+.1f} ms")
PY
python3 -u "$work/meter.py" "$work/port" "$count" &
meter=$!
pids+=($meter)
read -r port <"$work/port"

now=$(date +%s)
first=$(( (now + 45) / 60 * 60 + 60 ))
music="Z:${work//\//\\}\\app\\QOMdata\\sound\\tone.mp3"
python3 - "$work/app/QOMdata" "$first" "$count" "$music" "$port" <<'PY'
import struct, sys, time
folder, first, count, music, port = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
def record(kind, text):
    return bytes([kind]) + struct.pack('<iiii', -1, -1, 0, 0) + text.encode('gbk') + b'\0\0'
tasks, flags, zones = b'', '[列表框单选]\r\n', '[播放区域]\r\n'
for i in range(count):
    start = time.localtime(first + 60 * i)
    end = time.localtime(first + 60 * i + 50 * 60)
    cells = ['', str(i + 1), f'{start.tm_hour}:{start.tm_min}', f'{end.tm_hour}:{end.tm_min}', '1', music, '100']
    tasks += b''.join(record(0 if c == 0 else 1, t) for c, t in enumerate(cells))
    flags += f'{i}=1\r\n'
    zones += f'{i}=0,1\r\n'
open(folder + '/qomin2.ebb', 'wb').write(tasks)
open(folder + '/qomin3.ini', 'wb').write(flags.encode('gbk'))
open(folder + '/qomin4.ini', 'wb').write(zones.encode('gbk'))
zone = f'[区域1]\r\n名称=基准\r\n地址=127.0.0.1\r\n端口={port}\r\n编码=PCMU\r\n提前毫秒=0\r\n启用=真\r\n'
open(folder + '/qomzone.ini', 'wb').write(zone.encode('gbk'))
PY

export PULSE_SINK=out
(cd "$work/app" && exec wine qom.exe >/dev/null 2>&1) &
pids+=($!)
echo "zone_offset_bench: $count starts from $(date -d @"$first" +%T), on 127.0.0.1:$port"
wait "$meter"
