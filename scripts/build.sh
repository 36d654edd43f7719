#!/usr/bin/env bash
# Configures and builds the four build trees under build/:
#   native (g++), fuzz (clang), win32 (i686, the shipped qom.exe), win64 (x86_64).
# Usage: build.sh [tree...]   (default: all four)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
jobs=$(nproc)
trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(native fuzz win32 win64)

configure() {
  local tree=$1; shift
  local dir="$root/build/$tree"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$root/build/$tree.configure.log" 2>&1 ||
      { cat "$root/build/$tree.configure.log" >&2; return 1; }
  fi
}

mkdir -p "$root/build"
for tree in "${trees[@]}"; do
  case $tree in
    native) configure native -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc ;;
    fuzz)   configure fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang ;;
    win32)  configure win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" ;;
    win64)  configure win64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" ;;
    *) echo "unknown build tree: $tree" >&2; exit 2 ;;
  esac
  echo "== building $tree"
  cmake --build "$root/build/$tree" -j "$jobs"
done
