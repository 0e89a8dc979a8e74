#!/usr/bin/env bash
# Makes the release in dist/, from the last commit:
#   TW-ReportDef-Saver-<version>-win64.zip   the 64-bit program
#   TW-ReportDef-Saver-<version>-win32.zip   the 32-bit program
#   SHA256SUMS                               both zips' checksums (sha256sum -c SHA256SUMS)
# Each zip holds TW-ReportDef-Saver.exe and its console companion TW-ReportDef-Saver.com,
# the guide (Anleitung.html, its pictures inside),
# LIESMICH.txt, LICENSE.txt, THIRD-PARTY-NOTICES.txt and the samples in Beispiele\.
# <version> is the file VERSION. The same commit gives the same bytes in any folder, at
# any time, in any time zone:
#   scripts/release.sh --check   also builds the release a second time, from a clone
#                                in another folder and another time zone, and fails
#                                unless both are byte-identical
set -euo pipefail
cd "$(dirname "$0")/.."

check=no
case "${1:-}" in
  "") ;;
  --check) check=yes ;;
  *) echo "usage: scripts/release.sh [--check]" >&2; exit 2 ;;
esac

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

# The guide: one page with its pictures inside, made from docs/ (the committed guide and
# pictures), the same bytes in both zips.
make_guide() {
  rm -rf build/release-guide
  python3 scripts/guide_html.py build/release-guide
}

# The notices the static runtime's licences ask for: our header, then the copyright
# file of the Debian package that holds the runtime this word size links.
runtime_notices() {
  local package=$1 out=$2
  local version
  version=$(dpkg-query -W -f='${Version}' "$package")
  sed -e "s/@RUNTIME_PACKAGE@/$package/" -e "s/@RUNTIME_VERSION@/$version/" \
    release/THIRD-PARTY-NOTICES.txt >"$out"
  cat "/usr/share/doc/$package/copyright" >>"$out"
}

make_zip() {
  local bits=$1 package=$2
  local tree=build/release-win$bits
  local zip=dist/TW-ReportDef-Saver-$version-win$bits.zip
  runtime_notices "$package" "$tree/THIRD-PARTY-NOTICES.txt"
  python3 scripts/release_zip.py "$zip" \
    --file "TW-ReportDef-Saver.exe=$tree/TW-ReportDef-Saver.exe" \
    --file "TW-ReportDef-Saver.com=$tree/TW-ReportDef-Saver.com" \
    --file "Anleitung.html=build/release-guide/Anleitung.html" \
    --text "LIESMICH.txt=release/LIESMICH.txt" \
    --text "LICENSE.txt=LICENSE" \
    --text "THIRD-PARTY-NOTICES.txt=$tree/THIRD-PARTY-NOTICES.txt" \
    --file "Beispiele/sample-table.twr=examples/sample-table.twr" \
    --file "Beispiele/sample-table-layout.reg=examples/sample-table-layout.reg"
}

echo "== building the programs (64- and 32-bit)"
build_program 64
build_program 32
make_guide
rm -rf dist
mkdir -p dist
make_zip 64 mingw-w64-x86-64-dev
make_zip 32 mingw-w64-i686-dev
(cd dist && sha256sum -- *.zip >SHA256SUMS && sha256sum -c --quiet SHA256SUMS)
ls -l dist

if [ "$check" = yes ]; then
  # A second release from a clone in another folder, in another time zone, later.
  second=$(mktemp -d /tmp/tw-release-check.XXXXXX)
  trap 'rm -rf "$second"' EXIT
  git clone --quiet "$PWD" "$second/another-folder"
  echo "== the second build, in $second/another-folder"
  (cd "$second/another-folder" && TZ=Pacific/Kiritimati scripts/release.sh)
  if diff -r dist "$second/another-folder/dist"; then
    echo "== both builds gave byte-identical zips:"
    cat dist/SHA256SUMS
  else
    echo "release.sh: the second build differs from the first" >&2
    exit 1
  fi
fi
