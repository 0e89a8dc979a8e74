#!/usr/bin/env bash
# Takes the guide's pictures from the real 64-bit program under Wine: in a throwaway
# prefix, on a screen of its own (1280x1024, 96 dpi, no window manager), in the German
# locale our users have, where Wine's own dialogs and buttons speak German.
#
#   scripts/guide-pictures.sh                   builds the program and the driver, and
#                                               writes docs/*.png
#   scripts/guide-pictures.sh BUILD_DIR FOLDER  takes them with what BUILD_DIR holds,
#                                               into FOLDER (the picture test's way)
#
# tests/guide/picture_driver.cpp drives the program; ImageMagick writes the PNG files
# without a time (no tIME chunk, no date texts), so the same pixels give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -eq 0 ]; then
  scripts/build.sh program
  cmake --build build/windows --target guide_picture_driver >/dev/null
  set -- build/windows docs
fi
if [ $# -ne 2 ]; then
  echo "usage: scripts/guide-pictures.sh [BUILD_DIR FOLDER]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
if ! locale -a | grep -qix 'de_DE.utf-\?8'; then
  echo "guide-pictures.sh: the locale de_DE.UTF-8 is missing; scripts/install-deps.sh makes it" >&2
  exit 1
fi

windows_name() { printf 'Z:%s' "${1//\//\\}"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake/wine-run.sh --make-template "$build" >/dev/null
env -u DISPLAY -u WINE_RUN_VIRTUAL_DESKTOP \
  WINE_RUN_BUILD_DIR="$build" WINE_RUN_LOCALE=de_DE.UTF-8 \
  cmake/wine-run.sh "$build/tests/guide/guide_picture_driver.exe" \
  "$(windows_name "$build/TW-ReportDef-Saver.exe")" "$(windows_name "$work")" >"$work/driver.log" 2>&1 ||
  { cat "$work/driver.log" >&2; exit 1; }

for picture in "$work"/*.ppm; do
  name=$(basename "$picture" .ppm)
  convert "$picture" -strip -define png:exclude-chunks=date,time "$out/$name.png"
done
ls "$work"/*.ppm | sed 's|.*/||; s|\.ppm$|.png|' | sort
