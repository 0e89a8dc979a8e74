#!/usr/bin/env bash
# Configures and builds trees: scripts/build.sh [native|windows|fuzz|program]...
#   native   build/native: the core and its tests, host g++, AddressSanitizer and UBSan
#   windows  build/windows: the program and the Windows tests, MinGW-w64 (Release)
#   fuzz     build/fuzz: the fuzz targets, clang with libFuzzer
#   program  build/windows, the program alone: no tests, no GoogleTest
# Without arguments: native, windows and fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."

trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(native windows fuzz)
jobs=$(nproc)
for tree in "${trees[@]}"; do
  target=()
  case "$tree" in
    native) cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug >/dev/null ;;
    windows|program)
      cmake -S . -B build/windows -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake >/dev/null
      [ "$tree" = windows ] || target=(--target TW-ReportDef-Saver)
      tree=windows ;;
    fuzz) CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DTW_FUZZ=ON >/dev/null ;;
    *) echo "unknown build tree: $tree" >&2; exit 2 ;;
  esac
  cmake --build "build/$tree" -j "$jobs" "${target[@]}"
done
