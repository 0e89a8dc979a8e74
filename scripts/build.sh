#!/usr/bin/env bash
# Configures and builds trees: scripts/build.sh [native|windows|fuzz]... (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(native windows fuzz)
jobs=$(nproc)
for tree in "${trees[@]}"; do
  case "$tree" in
    native) cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug >/dev/null ;;
    windows) cmake -S . -B build/windows -DCMAKE_BUILD_TYPE=Release \
               -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake >/dev/null ;;
    fuzz) CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DTW_FUZZ=ON >/dev/null ;;
    *) echo "unknown build tree: $tree" >&2; exit 2 ;;
  esac
  cmake --build "build/$tree" -j "$jobs"
done
