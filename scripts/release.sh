#!/usr/bin/env bash
# Makes the release in dist/, from the last commit:
#   TW-ReportDef-Saver-<version>-win64.zip   the 64-bit program
#   TW-ReportDef-Saver-<version>-win32.zip   the 32-bit program
#   TW-ReportDef-Saver-<version>-x64.msi     the 64-bit program as a Windows Installer package
#   TW-ReportDef-Saver-<version>-x86.msi     the 32-bit one
#   SHA256SUMS                               their checksums (sha256sum -c SHA256SUMS)
# Each zip and package holds TW-ReportDef-Saver.exe and its console companion
# TW-ReportDef-Saver.com, the guide (Anleitung.html, its pictures inside),
# LIESMICH.txt, LICENSE.txt, THIRD-PARTY-NOTICES.txt and the samples in Beispiele\
# (scripts/release_package.sh packs them, scripts/release_msi.py makes the packages).
# <version> is the file VERSION. The same commit gives the same bytes in any folder, at
# any time, in any time zone:
#   scripts/release.sh --check   also builds the release a second time, from a clone
#                                in another folder and another time zone, and fails
#                                unless both are byte-identical
# Signed with the administrator's own code-signing certificate (osslsigncode,
# Authenticode, SHA-256): every program file before it is packed, then the packages:
#   scripts/release.sh --sign CERT.pfx --sign-password-file FILE [--timestamp URL]
# The password is read from FILE, never given on a command line.
set -euo pipefail
cd "$(dirname "$0")/.."

check=no
signing=()
usage() {
  echo "usage: scripts/release.sh [--check | --sign CERT.pfx --sign-password-file FILE" \
       "[--timestamp URL]]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=yes; shift ;;
    --sign|--sign-password-file|--timestamp)
      [ $# -ge 2 ] || usage
      # Absolute: the packing runs in other folders.
      value=$2
      [ "$1" = --timestamp ] || value=$(realpath -- "$2")
      signing+=("$1" "$value"); shift 2 ;;
    *) usage ;;
  esac
done
# The certificate and the password file are looked at before the build, not after it.
if [ ${#signing[@]} -gt 0 ] && { [[ " ${signing[*]} " != *" --sign "* ]] ||
                                  [[ " ${signing[*]} " != *" --sign-password-file "* ]]; }; then
  echo "release.sh: signing needs --sign CERT.pfx and --sign-password-file FILE" >&2
  exit 2
fi
for ((i = 0; i < ${#signing[@]}; i += 2)); do
  if [ "${signing[i]}" != --timestamp ] && [ ! -f "${signing[i + 1]}" ]; then
    echo "release.sh: no such file: ${signing[i + 1]}" >&2
    exit 2
  fi
done
if [ "$check" = yes ] && [ ${#signing[@]} -gt 0 ]; then
  # A signature holds the time of signing (and a timestamp the server's): no second
  # build repeats it.
  echo "release.sh: --check compares unsigned releases; it does not take --sign" >&2
  exit 2
fi

scripts/install-deps.sh
version=$(head -n 1 VERSION)
# Every time in the zips is the last commit's, whenever and wherever they are made.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "release.sh: the working tree differs from the last commit; the zips will hold" \
       "the changes but the last commit's times" >&2
  if [ "$check" = yes ]; then
    echo "release.sh: --check compares with a clone of the last commit: commit first" >&2
    exit 2
  fi
fi

# The program and its console companion of one word size, built afresh (no test, no GoogleTest). No build path
# or link time reaches the file (cmake/ProjectOptions.cmake, the toolchain files).
build_program() {
  local bits=$1 tree=build/release-win$1
  rm -rf "$tree"
  cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-mingw$bits.cmake" >/dev/null
  cmake --build "$tree" -j "$(nproc)" --target TW-ReportDef-Saver console_companion >/dev/null
}

echo "== building the programs (64- and 32-bit)"
build_program 64
build_program 32
rm -rf dist
echo "== packing the zips and packages${signing[*]:+, signed}"
scripts/release_package.sh "$version" build/release-win64 build/release-win32 dist "${signing[@]}"
ls -l dist

if [ "$check" = yes ]; then
  # A second release from a clone in another folder, in another time zone, later.
  second=$(mktemp -d /tmp/tw-release-check.XXXXXX)
  trap 'rm -rf "$second"' EXIT
  git clone --quiet "$PWD" "$second/another-folder"
  echo "== the second build, in $second/another-folder"
  (cd "$second/another-folder" && TZ=Pacific/Kiritimati scripts/release.sh)
  if diff -r dist "$second/another-folder/dist"; then
    echo "== both builds gave byte-identical zips and packages:"
    cat dist/SHA256SUMS
  else
    echo "release.sh: the second build differs from the first" >&2
    exit 1
  fi
fi
