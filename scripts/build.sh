#!/usr/bin/env bash
# Configures and builds the build trees under build/:
#   native (g++), fuzz (clang), win32 (i686, qom.exe and the Windows tests),
#   win64 (x86_64), dist (the release qom.exe and its zip, `make dist`).
# Usage: build.sh [--target "TARGET..."] [tree...]   (default: all five, everything)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
jobs=$(nproc)
targets=()
if [ "${1:-}" = "--target" ]; then
  read -ra names <<<"$2"
  targets=(--target "${names[@]}")
  shift 2
fi
trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(native fuzz win32 win64 dist)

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
    dist)   configure dist -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release -DQOM_DIST=ON ;;
    *) echo "unknown build tree: $tree" >&2; exit 2 ;;
  esac
  echo "== building $tree"
  cmake --build "$root/build/$tree" -j "$jobs" "${targets[@]}"
done
