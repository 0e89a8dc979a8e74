#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the Wine runs need, and only
# those that are missing (so a machine that has them all asks no package server).
set -euo pipefail

packages=(
  cmake make g++ python3                                  # native build and tests
  googletest libgtest-dev                                 # GoogleTest: sources (Windows), libraries (native)
  clang libclang-rt-14-dev                                # libFuzzer
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64    # Windows cross build
  wine wine64 fonts-wine                                  # running it; fonts-wine has "MS Sans Serif"
  xvfb xauth imagemagick x11-utils                        # a screen for the window (xvfb-run needs xauth), screenshots
  e2fsprogs                                               # chattr, for the read-only file tests
  libbenchmark-dev                                        # the native benchmarks (scripts/bench.sh)
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
