#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the Wine runs need, and only
# those that are missing (so a machine that has them all asks no package server), and
# generates the German locale that the guide's pictures are taken in. 32-bit Wine
# (wine32) comes from Debian's i386 architecture, which is added first, but only where
# this machine runs 32-bit programs at all (scripts/runs-32-bit.sh): a kernel without
# 32-bit support refuses them, and there the 32-bit tests are skipped anyway. The
# 32-bit program itself is built everywhere (the release holds it), so the i686
# compiler is always installed.
set -euo pipefail

packages=(
  cmake make g++ python3                                  # native build and tests
  googletest libgtest-dev                                 # GoogleTest: sources (Windows), libraries (native)
  clang libclang-rt-14-dev                                # libFuzzer
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64    # Windows cross build, 64-bit
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686        # and 32-bit
  wine wine64 fonts-wine                                  # running it; fonts-wine has "MS Sans Serif"
  xvfb xauth imagemagick x11-utils                        # a screen for the window (xvfb-run needs xauth), screenshots
  e2fsprogs                                               # chattr, for the read-only file tests
  libbenchmark-dev                                        # the native benchmarks (scripts/bench.sh)
  chromium                                                # the guide's page test
  locales                                                 # de_DE.UTF-8: the guide's pictures
  wixl msitools                                           # the release's .msi packages, and reading them back
  osslsigncode openssl                                    # signing a release (release.sh --sign) and its test
)

# 32-bit Wine, except where the kernel refuses 32-bit programs (status 1). Where the
# probe cannot tell (2: a temporary folder that runs no programs), it is installed as
# before, and the tests find out whether it runs.
runs32=0
why32=$("$(dirname "$0")/runs-32-bit.sh") || runs32=$?
[ "$runs32" -eq 1 ] || packages+=(wine32:i386)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  case $runs32 in
    1) echo "Not installing 32-bit Wine (wine32, the i386 architecture): $why32" ;;
    2) echo "Installing 32-bit Wine all the same: $why32" ;;
  esac
  if [ "$runs32" -ne 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  # Other installs may hold the package lock for a while: wait for it instead of failing.
  apt=(apt-get -o DPkg::Lock::Timeout=600)
  $sudo "${apt[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $sudo "${apt[@]}" install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

# The guide's pictures are taken under de_DE.UTF-8, where Wine's own dialogs and buttons
# speak German, as our users see them.
locale=de_DE.UTF-8
if ! locale -a | grep -qix 'de_DE\.utf-\?8'; then  # locale -a says de_DE.utf8
  echo "Generating the locale $locale"
  if grep -qx "# *$locale UTF-8" /etc/locale.gen; then
    $sudo sed -i "s/^# *\($locale UTF-8\)$/\1/" /etc/locale.gen
  elif ! grep -qx "$locale UTF-8" /etc/locale.gen; then
    echo "$locale UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen >/dev/null
fi
