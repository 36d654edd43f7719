#!/usr/bin/env bash
# Installs what building and testing qom needs on Debian 12, or says how.
# Quiet and quick when everything is already there.
set -euo pipefail

PKGS=(
  cmake ninja-build make g++ clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev
  mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  wine wine32:i386 wine64
  xvfb xdotool imagemagick x11-utils
  pulseaudio pulseaudio-utils
  sox libsox-fmt-mp3 lame
  fonts-wqy-microhei locales
  python3
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done
need_locale=0
locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$' || need_locale=1

if [ ${#missing[@]} -eq 0 ] && [ $need_locale -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "qom: missing build and test packages. Run as root:" >&2
  echo "  dpkg --add-architecture i386 && apt-get update && apt-get install -y ${PKGS[*]} && sed -i 's/^# *zh_CN.UTF-8/zh_CN.UTF-8/' /etc/locale.gen && locale-gen" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "qom: installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -q '^i386$' || dpkg --add-architecture i386
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${PKGS[@]}"
fi
if [ $need_locale -eq 1 ] || ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen
fi
