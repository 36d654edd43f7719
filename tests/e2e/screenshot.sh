#!/usr/bin/env bash
# Saves a part of the run's screen as a PNG file.
# Usage: screenshot.sh FILE LEFT TOP WIDTH HEIGHT
set -euo pipefail
mkdir -p "$(dirname "$1")"
import -window root -crop "${4}x${5}+${2}+${3}" +repage "$1"
