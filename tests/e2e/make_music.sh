#!/usr/bin/env bash
# Makes the MP3 files a user picks in the scenarios, into FOLDER:
#   上课铃.mp3  a 440 Hz tone of 4 seconds (the bell of the daily broadcast)
#   下课铃.mp3  a 660 Hz tone of 3 seconds (a second bell)
# Usage: make_music.sh FOLDER
set -euo pipefail
folder=$1
mkdir -p "$folder"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
make() {
  sox -D -n -r 44100 -c 2 -b 16 "$tmp/tone.wav" synth "$2" sine "$3" gain -6
  lame --quiet -b 128 "$tmp/tone.wav" "$folder/$1"
}
make 上课铃.mp3 4 440
make 下课铃.mp3 3 660
