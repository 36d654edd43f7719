#!/usr/bin/env bash
# Makes an MP3 whose pitch tells how far it has played: SECONDS one-second
# tones, the tone of second k at 300 + 50 k Hz.
# Usage: make_steps.sh FILE SECONDS
set -euo pipefail
file=$1
seconds=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
parts=()
for k in $(seq 0 $((seconds - 1))); do
  sox -D -n -r 44100 -c 2 -b 16 "$tmp/$k.wav" synth 1 sine $((300 + 50 * k)) gain -6
  parts+=("$tmp/$k.wav")
done
sox "${parts[@]}" "$tmp/steps.wav"
mkdir -p "$(dirname "$file")"
lame --quiet -b 128 "$tmp/steps.wav" "$file"
