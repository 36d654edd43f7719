# Sourced by the scripts that measure the sink's recording.
# recording_tail RECORDING SECONDS: the last SECONDS of a raw recording of
# the sink (s16le, 44.1 kHz, mono) that is still growing, in whole samples,
# on standard output; fails when the recording is shorter.
recording_tail() {
  local recording=$1 seconds=$2 want size
  want=$(awk "BEGIN { printf \"%d\", $seconds * 44100 * 2 }")
  size=$(stat -c %s "$recording")
  size=$((size - size % 2))
  [ "$size" -ge "$want" ] || { echo "recording too short: $size bytes" >&2; return 1; }
  head -c "$size" "$recording" | tail -c "$want"
}
