#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it under Wine, in your
# WINEPREFIX (or Wine's default, ~/.wine), where a host program run under Wine keeps
# its settings too.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh windows
export LANG=C.UTF-8 LC_ALL=C.UTF-8   # Wine's ANSI code page is then 1252, as on a German Windows
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec /usr/lib/wine/wine64 build/windows/TW-ReportDef-Saver.exe
