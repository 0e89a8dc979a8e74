#!/usr/bin/env bash
# Installs what is missing, builds the program (alone: no tests) and starts it under
# Wine, in your WINEPREFIX (or Wine's default, ~/.wine), where a host program run under
# Wine keeps its settings too. The prefix is created when it does not exist yet.
# Arguments go to the program (its command line, see the README). The window needs an
# X display; without one: xvfb-run -a scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no X display (DISPLAY is not set); to run it headless: xvfb-run -a $0" >&2
  exit 2
fi
scripts/build.sh program
export LANG=C.UTF-8 LC_ALL=C.UTF-8   # Wine's ANSI code page is then 1252, as on a German Windows
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# Debian's Wine does not load its own fonts (package fonts-wine) from where they are
# installed, only from the prefix's Fonts folder; the window's "MS Sans Serif" is one
# of them. Without it the window falls back to a similar face.
prefix="${WINEPREFIX:-$HOME/.wine}"
[ -d "$prefix/drive_c/windows/Fonts" ] || /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
cp -n /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true

exec /usr/lib/wine/wine64 build/windows/TW-ReportDef-Saver.exe "$@"
