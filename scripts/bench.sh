#!/usr/bin/env bash
# Builds the benchmark trees and prints every figure with its baseline and the ratio
# (median [25th-75th percentile] of interleaved runs). Figures, not verdicts: nothing
# here passes or fails on a time.
#   scripts/bench.sh                 native and Wine parts
#   scripts/bench.sh native          only one part (native or wine)
# TW_BENCH_REPETITIONS (native, default 9) and TW_BENCH_ROUNDS (Wine, default 9) set
# how many samples each figure gets; TW_BENCH_WM=openbox runs the Wine part on a screen
# with that window manager (default: none). See bench/README.md for what each line means.
set -euo pipefail
cd "$(dirname "$0")/.."

parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(native wine)
scripts/install-deps.sh

native_json=-
wine_samples=-
for part in "${parts[@]}"; do
  case "$part" in
    native)
      cmake -S . -B build/bench-native -DCMAKE_BUILD_TYPE=Release -DTW_BENCH=ON \
        -DTW_SANITIZE=OFF >/dev/null
      cmake --build build/bench-native -j "$(nproc)" >/dev/null
      native_json=build/bench-native/native.json
      echo "== native part (about a minute)" >&2
      # Google Benchmark's own table goes to the log; the figures come from the JSON.
      build/bench-native/bench/transfer_bench \
        --benchmark_repetitions="${TW_BENCH_REPETITIONS:-9}" \
        --benchmark_enable_random_interleaving=true \
        --benchmark_out="$native_json" --benchmark_out_format=json \
        >build/bench-native/transfer_bench.log 2>&1 ||
        { cat build/bench-native/transfer_bench.log >&2; exit 1; }
      ;;
    wine)
      tree=$PWD/build/bench-windows
      cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Release -DTW_BENCH=ON --no-warn-unused-cli \
        -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake >/dev/null
      cmake --build "$tree" -j "$(nproc)" >/dev/null
      [ -d "$tree/wine-template" ] || cmake/wine-run.sh --make-template "$tree"
      wine_samples=$tree/wine-samples.tsv
      if [ -n "${TW_BENCH_WM:-}" ]; then
        command -v "$TW_BENCH_WM" >/dev/null || { echo "no $TW_BENCH_WM installed" >&2; exit 2; }
        # A screen of our own with the window manager on it; wine-run.sh uses $DISPLAY.
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 3>"$tree/display" 2>/dev/null &
        xvfb=$!
        for _ in $(seq 50); do [ -s "$tree/display" ] && break; sleep 0.1; done
        export DISPLAY=":$(cat "$tree/display")"
        "$TW_BENCH_WM" >/dev/null 2>&1 &
        wm=$!
        trap 'kill $wm $xvfb 2>/dev/null' EXIT
        sleep 1
      fi
      echo "== Wine part (about 20 s a round)" >&2
      WINE_RUN_BUILD_DIR=$tree cmake/wine-run.sh "$tree/bench/wine_bench.exe" \
        "${TW_BENCH_ROUNDS:-9}" >"$wine_samples" 2> >(grep -v '^X connection' >&2)
      ;;
    *) echo "unknown part: $part (native or wine)" >&2; exit 2 ;;
  esac
done
echo "== load average now: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 bench/report.py "$native_json" "$wine_samples" "${TW_BENCH_WM:-none}"
