#!/usr/bin/env bash
# Configures and builds trees: scripts/build.sh [native|windows|windows32|fuzz|program|program32]...
#   native     build/native: the core and its tests, host g++, AddressSanitizer and UBSan
#   windows    build/windows: the program and the Windows tests, MinGW-w64 (Release)
#   windows32  build/windows32: the 32-bit program and its tests (core, program, command
#              line); they copy the Wine prefix template of build/windows
#   fuzz       build/fuzz: the fuzz targets, clang with libFuzzer
#   program    build/windows, the program (and its console companion) alone: no tests,
#              no GoogleTest
#   program32  build/windows32, the 32-bit program (and companion) alone
# Without arguments: native, windows, windows32 and fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."

trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(native windows windows32 fuzz)
jobs=$(nproc)
for tree in "${trees[@]}"; do
  target=()
  case "$tree" in
    native) cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug >/dev/null ;;
    windows|program)
      # A tree made for the program alone leaves the tests out of its configuration
      # (GoogleTest's takes seconds); `windows` puts them in, and then they stay.
      testing=()
      if [ "$tree" = windows ]; then
        testing=(-DBUILD_TESTING=ON)
      elif [ ! -f build/windows/CMakeCache.txt ]; then
        testing=(-DBUILD_TESTING=OFF)
      fi
      cmake -S . -B build/windows -DCMAKE_BUILD_TYPE=Release "${testing[@]}" \
        -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake >/dev/null
      [ "$tree" = windows ] || target=(--target TW-ReportDef-Saver console_companion)
      tree=windows ;;
    windows32|program32)
      cmake -S . -B build/windows32 -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake \
        -DTW_WINE_PREFIX_TREE="$PWD/build/windows" >/dev/null
      [ "$tree" = windows32 ] || target=(--target TW-ReportDef-Saver console_companion)
      tree=windows32 ;;
    fuzz) CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DTW_FUZZ=ON >/dev/null ;;
    *) echo "unknown build tree: $tree" >&2; exit 2 ;;
  esac
  cmake --build "build/$tree" -j "$jobs" "${target[@]}"
done
