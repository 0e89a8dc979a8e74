#!/usr/bin/env bash
# Runs one Windows program under Wine in a throwaway prefix inside the build tree.
#
# The prefix is copied from a template that `wine-run.sh --make-template` boots before
# the tests run (booting takes seconds, copying well under two). The template is kept
# in the build tree and booted again only when Wine's version or this recipe changes.
# system32 is hard-linked, since nothing writes there; everything else, the registry
# above all, is a private copy, so tests never see each other's keys. Each run gets an
# Xvfb screen of its own when no display is set.
#
# WINE_RUN_VIRTUAL_DESKTOP=WIDTHxHEIGHT runs the program in a Wine virtual desktop of
# that size, set in this run's copy of the registry. There Wine alone decides which of
# its windows has the focus; on the bare X screen it also follows the X server's focus
# events, read whenever the window's thread next waits, so a window closed within
# milliseconds of opening can leave one behind that hands the foreground to the desktop.
#
# `wine-run.sh --linux COMMAND...` runs a Linux command instead (a test script that starts
# Windows programs itself), with WINEPREFIX and DISPLAY set to this run's prefix and
# screen, and a wineserver that stays up until the command is done.
#
# A GoogleTest program that passes but skipped cases exits with 77, which CTest shows
# as skipped (SKIP_RETURN_CODE), and the skipped cases are listed with their reasons.
# Where standard output is a terminal (a person, or terminal_test.py), the program
# writes to it directly, as a program started from a shell does; skips are then read
# from GoogleTest's own summary.
set -u

wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
here_build=$(cd "${WINE_RUN_BUILD_DIR:-.}" && pwd)  # Wine wants an absolute prefix
template="$here_build/wine-template"

# Wine's ANSI code page is 1252 in both locales; under C.UTF-8 its own dialogs and
# buttons speak English, under WINE_RUN_LOCALE=de_DE.UTF-8 German, as our users see them.
export LANG=${WINE_RUN_LOCALE:-C.UTF-8}
export LC_ALL=$LANG
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer dialogs
export WINEARCH=win64

if [ "${1:-}" = "--make-template" ]; then
    mkdir -p "$2"
    build=$(cd "$2" && pwd)  # Wine wants an absolute prefix
    template="$build/wine-template"
    # One boot at a time: the test script may have started one already.
    exec 9>"$build/wine-template.lock"
    flock 9
    stamp="$("$wine" --version) $(sha256sum "$0" | cut -c1-16)"
    if [ -f "$template/.stamp" ] && [ "$(cat "$template/.stamp")" = "$stamp" ]; then
        exit 0  # booted before, by this Wine and this recipe
    fi
    rm -rf "$template"
    # Under a heavy load (the script boots it while the trees build) wineboot may give
    # up half-way and leave a prefix without Windows' own DLLs: try again, then fail.
    for attempt in 1 2 3; do
        rm -rf "$template.new"
        WINEPREFIX="$template.new" "$wine" wineboot -i >/dev/null 2>&1
        WINEPREFIX="$template.new" "$server" -w
        [ -f "$template.new/drive_c/windows/system32/kernel32.dll" ] && break
        echo "wine-run.sh: booting the prefix template failed (attempt $attempt)" >&2
    done
    if [ ! -f "$template.new/drive_c/windows/system32/kernel32.dll" ]; then
        exit 1
    fi
    # No window manager runs on the tests' Xvfb screen: Wine draws the frames itself,
    # and a closing window does not wait a second for a manager's answer.
    WINEPREFIX="$template.new" "$wine" reg add 'HKCU\Software\Wine\X11 Driver' \
        /v Managed /d N /f >/dev/null 2>&1
    WINEPREFIX="$template.new" "$server" -w
    # Debian's Wine does not load its own fonts (fonts-wine) from where they are
    # installed; it finds them in the prefix's Fonts folder. The window's "MS Sans
    # Serif" is one of them.
    cp -n /usr/share/wine/fonts/* "$template.new/drive_c/windows/Fonts/" 2>/dev/null || true
    echo "$stamp" > "$template.new/.stamp"
    mv "$template.new" "$template"
    exit 0
fi

if [ ! -d "$template" ]; then
    echo "wine-run.sh: no prefix template at $template; run the wine_prefix_template test first" >&2
    exit 2
fi

prefix=$(mktemp -d "$here_build/wine-prefix.XXXXXX")
screen=""
cleanup() {
    WINEPREFIX="$prefix" "$server" -k >/dev/null 2>&1
    WINEPREFIX="$prefix" "$server" -w >/dev/null 2>&1
    if [ -n "$screen" ]; then
        kill "$screen" 2>/dev/null
        wait "$screen" 2>/dev/null
    fi
    rm -rf "$prefix"
}
trap cleanup EXIT
tar -C "$template" --exclude=./drive_c/windows/system32 -cf - . | tar -C "$prefix" -xf -
cp -al "$template/drive_c/windows/system32" "$prefix/drive_c/windows/system32"
export WINEPREFIX="$prefix"
if [ -n "${WINE_RUN_VIRTUAL_DESKTOP:-}" ]; then
    printf '\n[Software\\\\Wine\\\\Explorer]\n"Desktop"="Default"\n' >> "$prefix/user.reg"
    printf '\n[Software\\\\Wine\\\\Explorer\\\\Desktops]\n"Default"="%s"\n' \
        "$WINE_RUN_VIRTUAL_DESKTOP" >> "$prefix/user.reg"
fi

# A screen of its own where none is set. Xvfb takes the first free display number
# itself (-displayfd) and writes it once it accepts clients, so runs started side by
# side never reach for the same one.
if [ -z "${DISPLAY:-}" ]; then
    mkfifo "$prefix/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp \
        3>"$prefix/display" >"$prefix/xvfb.log" 2>&1 &
    screen=$!
    number=""
    read -r -t 60 number < "$prefix/display"
    if [ -z "$number" ]; then
        echo "wine-run.sh: Xvfb did not start:" >&2
        cat "$prefix/xvfb.log" >&2
        exit 2
    fi
    export DISPLAY=":$number"
fi

if [ "${1:-}" = "--linux" ]; then
    shift
    "$server" -p
    "$@"
    exit $?
fi
if [ -t 1 ]; then
    "$wine" "$@"
    exit $?
fi
output="$prefix/run.log"
"$wine" "$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && grep -q '^\[  SKIPPED \]' "$output"; then
    echo "wine-run.sh: passed, but these cases were skipped:"
    # GoogleTest prints "file:line: Skipped", the reason, then "[  SKIPPED ] Case";
    # Wine's console output ends its lines with CR LF.
    tr -d '\r' < "$output" | awk '
        /: Skipped$/ { reason = ""; collecting = 1; next }
        /^\[  SKIPPED \]/ && collecting { print "  " $4 ":" reason; collecting = 0; next }
        collecting { reason = reason " " $0 }'
    exit 77
fi
exit "$status"
