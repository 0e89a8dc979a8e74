#!/usr/bin/env bash
# Runs one Windows program under Wine in a throwaway prefix inside the build tree.
#
# The prefix is copied from a template that `wine-run.sh --make-template` boots before
# the tests run (booting takes seconds, copying well under two). The template is kept
# in the build tree and booted again only when Wine's version, whether 32-bit Wine
# runs, or this recipe changes. system32 and syswow64 are hard-linked, since nothing
# writes there; everything else, the registry above all, is a private copy, so tests
# never see each other's keys. Each run gets an Xvfb screen of its own when no display
# is set.
#
# WINE_RUN_VIRTUAL_DESKTOP=WIDTHxHEIGHT runs the program in a Wine virtual desktop of
# that size, set in this run's copy of the registry. There Wine alone decides which of
# its windows has the focus; on the bare X screen it also follows the X server's focus
# events, read whenever the window's thread next waits, so a window closed within
# milliseconds of opening can leave one behind that hands the foreground to the desktop.
#
# WINE_RUN_BITS=32 runs a 32-bit program with Wine's 32-bit loader (Debian's wine32),
# in the same kind of prefix: a 64-bit one, whose syswow64 holds the 32-bit DLLs when
# wine32 ran at its boot. Not every kernel runs 32-bit code at all (a machine without
# it answers "Exec format error" even though wine32 installed cleanly, and
# scripts/install-deps.sh installs no wine32 there): booting the template checks once
# whether /usr/lib/wine/wine runs and notes it in the template; where it does not,
# every 32-bit run is skipped (exit code 77) with the reason: the kernel, a missing
# wine32, or Wine's own message. `wine-run.sh --runs-32-bit` answers the same
# question: "yes", or why not.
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
wine32=/usr/lib/wine/wine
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

# "yes" where 32-bit programs run here, else why not.
runs_32_bit() {
    local answer kernel refused=0
    if answer=$("$wine32" --version 2>&1); then
        echo yes
        return
    fi
    # Status 1: the kernel refuses every 32-bit program (2: the probe could not tell).
    kernel=$("$(dirname "$0")/../scripts/runs-32-bit.sh") || refused=$?
    if [ "$refused" -eq 1 ]; then
        echo "32-bit Wine does not run here: $kernel"
    elif [ ! -e "$wine32" ]; then
        echo "32-bit Wine is not installed (Debian's wine32, $wine32)"
    else
        # The shell's "wine-run.sh: line N:" before its message says nothing here.
        answer=$(printf '%s' "${answer:-$wine32 failed}" | sed 's/^.*: line [0-9]*: //' | tr '\n' ' ')
        echo "32-bit Wine does not run here: ${answer% }"
    fi
}

if [ "${1:-}" = "--runs-32-bit" ]; then
    runs_32_bit
    exit 0
fi

if [ "${1:-}" = "--make-template" ]; then
    mkdir -p "$2"
    build=$(cd "$2" && pwd)  # Wine wants an absolute prefix
    template="$build/wine-template"
    # One boot at a time: the test script may have started one already.
    exec 9>"$build/wine-template.lock"
    flock 9
    # Whether 32-bit programs run here: wine32 runs, or why not. A template booted
    # before wine32 came (or before the kernel ran 32-bit code) has no 32-bit DLLs, so
    # this is part of the stamp and such a template is booted again.
    runs32=$(runs_32_bit)
    stamp="$("$wine" --version) 32-bit: $runs32; $(sha256sum "$0" | cut -c1-16)"
    if [ -f "$template/.stamp" ] && [ "$(cat "$template/.stamp")" = "$stamp" ]; then
        exit 0  # booted before, by this Wine and this recipe
    fi
    rm -rf "$template"
    # Under a heavy load (the script boots it while the trees build) wineboot may give
    # up half-way and leave a prefix without Windows' own DLLs (the 32-bit ones too,
    # where they run): try again, then fail.
    dlls=(system32)
    [ "$runs32" = yes ] && dlls+=(syswow64)
    booted() {
        local folder
        for folder in "${dlls[@]}"; do
            [ -f "$template.new/drive_c/windows/$folder/kernel32.dll" ] || return 1
        done
    }
    for attempt in 1 2 3; do
        rm -rf "$template.new"
        WINEPREFIX="$template.new" "$wine" wineboot -i >/dev/null 2>&1
        WINEPREFIX="$template.new" "$server" -w
        booted && break
        echo "wine-run.sh: booting the prefix template failed (attempt $attempt)" >&2
    done
    booted || exit 1
    # No window manager runs on the tests' Xvfb screen: Wine draws the frames itself,
    # and a closing window does not wait a second for a manager's answer.
    WINEPREFIX="$template.new" "$wine" reg add 'HKCU\Software\Wine\X11 Driver' \
        /v Managed /d N /f >/dev/null 2>&1
    WINEPREFIX="$template.new" "$server" -w
    # Debian's Wine does not load its own fonts (fonts-wine) from where they are
    # installed; it finds them in the prefix's Fonts folder. The window's "MS Sans
    # Serif" is one of them.
    cp -n /usr/share/wine/fonts/* "$template.new/drive_c/windows/Fonts/" 2>/dev/null || true
    echo "$runs32" > "$template.new/.runs32"
    echo "$stamp" > "$template.new/.stamp"
    mv "$template.new" "$template"
    exit 0
fi

if [ ! -d "$template" ]; then
    echo "wine-run.sh: no prefix template at $template; run the wine_prefix_template test first" >&2
    exit 2
fi

if [ "${WINE_RUN_BITS:-64}" = 32 ]; then
    runs32=$(cat "$template/.runs32" 2>/dev/null)
    if [ "$runs32" != yes ]; then
        echo "wine-run.sh: skipped: ${runs32:-the prefix template does not say whether 32-bit Wine runs}"
        exit 77
    fi
    wine=$wine32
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
tar -C "$template" --exclude=./drive_c/windows/system32 --exclude=./drive_c/windows/syswow64 \
    -cf - . | tar -C "$prefix" -xf -
for dlls in system32 syswow64; do
    cp -al "$template/drive_c/windows/$dlls" "$prefix/drive_c/windows/$dlls"
done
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
