#!/usr/bin/env bash
# Packs a release from programs already built (scripts/release.sh builds them afresh
# and calls this; the release test calls it with the test trees' programs):
#   OUT/TW-ReportDef-Saver-<version>-win64.zip and -win32.zip
#   OUT/TW-ReportDef-Saver-<version>-x64.msi and -x86.msi   (scripts/release_msi.py)
#   OUT/SHA256SUMS
# Each zip and package holds the same files: the program and its console companion of
# one word size, the guide, LIESMICH.txt, LICENSE.txt, THIRD-PARTY-NOTICES.txt and the
# samples in Beispiele\. SOURCE_DATE_EPOCH must be set (the time of every file inside).
#
# With --sign CERT.pfx --sign-password-file FILE, osslsigncode signs (Authenticode,
# SHA-256) the copies of both programs that go into the zips and packages, then the
# packages; the password is read from FILE by osslsigncode itself, never put on a
# command line. --timestamp URL has each signature timestamped there (RFC 3161).
#
# Usage: release_package.sh VERSION PROGRAMS64 PROGRAMS32 OUT
#          [--sign CERT.pfx --sign-password-file FILE [--timestamp URL]]
# PROGRAMS64/32: the folders holding TW-ReportDef-Saver.exe and .com of each word size.
set -euo pipefail

usage() {
  echo "usage: release_package.sh VERSION PROGRAMS64 PROGRAMS32 OUT" \
       "[--sign CERT.pfx --sign-password-file FILE [--timestamp URL]]" >&2
  exit 2
}
[ $# -ge 4 ] || usage
version=$1 programs64=$2 programs32=$3 out=$4
shift 4
certificate="" password_file="" timestamp=""
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --sign) certificate=$2 ;;
    --sign-password-file) password_file=$2 ;;
    --timestamp) timestamp=$2 ;;
    *) usage ;;
  esac
  shift 2
done
if [ -n "$certificate$password_file$timestamp" ] && { [ -z "$certificate" ] || [ -z "$password_file" ]; }; then
  echo "release_package.sh: --sign needs both the certificate and --sign-password-file" \
       "(--timestamp only with them)" >&2
  exit 2
fi
for file in "$certificate" "$password_file"; do
  if [ -n "$file" ] && [ ! -f "$file" ]; then
    echo "release_package.sh: no such file: $file" >&2
    exit 2
  fi
done
: "${SOURCE_DATE_EPOCH:?the time of the files in the release}"
here=$(cd "$(dirname "$0")/.." && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/tw-release-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Authenticode with SHA-256, in place; whatever osslsigncode says goes to standard
# error only when it fails.
sign() {
  local file=$1
  local command=(osslsigncode sign -pkcs12 "$certificate" -readpass "$password_file"
                 -h sha256 -n TW-ReportDef-Saver)
  [ -z "$timestamp" ] || command+=(-ts "$timestamp")
  if ! "${command[@]}" -in "$file" -out "$file.signed" >"$work/sign.log" 2>&1; then
    echo "release_package.sh: signing $file failed:" >&2
    cat "$work/sign.log" >&2
    exit 1
  fi
  mv "$file.signed" "$file"
}

# The guide: one page with its pictures inside, made from docs/ (the committed guide and
# pictures), the same bytes in both zips.
python3 "$here/scripts/guide_html.py" "$work/guide" >/dev/null

# The notices the static runtime's licences ask for: our header, then the copyright
# file of the Debian package that holds the runtime this word size links.
runtime_notices() {
  local package=$1 notices=$2
  local runtime_version
  runtime_version=$(dpkg-query -W -f='${Version}' "$package")
  sed -e "s/@RUNTIME_PACKAGE@/$package/" -e "s/@RUNTIME_VERSION@/$runtime_version/" \
    "$here/release/THIRD-PARTY-NOTICES.txt" >"$notices"
  cat "/usr/share/doc/$package/copyright" >>"$notices"
}

# One word size: its programs (signed where asked), its zip and its package.
make_word_size() {
  local bits=$1 arch=$2 runtime=$3 programs=$4
  local files="$work/win$bits"
  mkdir -p "$files"
  cp "$programs/TW-ReportDef-Saver.exe" "$programs/TW-ReportDef-Saver.com" "$files/"
  if [ -n "$certificate" ]; then
    sign "$files/TW-ReportDef-Saver.exe"
    sign "$files/TW-ReportDef-Saver.com"
  fi
  runtime_notices "$runtime" "$files/THIRD-PARTY-NOTICES.txt"
  local contents=(
    --file "TW-ReportDef-Saver.exe=$files/TW-ReportDef-Saver.exe"
    --file "TW-ReportDef-Saver.com=$files/TW-ReportDef-Saver.com"
    --file "Anleitung.html=$work/guide/Anleitung.html"
    --text "LIESMICH.txt=$here/release/LIESMICH.txt"
    --text "LICENSE.txt=$here/LICENSE"
    --text "THIRD-PARTY-NOTICES.txt=$files/THIRD-PARTY-NOTICES.txt"
    --file "Beispiele/sample-table.twr=$here/examples/sample-table.twr"
    --file "Beispiele/sample-table-layout.reg=$here/examples/sample-table-layout.reg"
  )
  python3 "$here/scripts/release_zip.py" "$out/TW-ReportDef-Saver-$version-win$bits.zip" "${contents[@]}"
  local package="$out/TW-ReportDef-Saver-$version-$arch.msi"
  python3 "$here/scripts/release_msi.py" "$package" --arch "$arch" --version "$version" "${contents[@]}"
  [ -z "$certificate" ] || sign "$package"
}

mkdir -p "$out"
make_word_size 64 x64 mingw-w64-x86-64-dev "$programs64"
make_word_size 32 x86 mingw-w64-i686-dev "$programs32"
(cd "$out" && sha256sum -- *.zip *.msi >SHA256SUMS && sha256sum -c --quiet SHA256SUMS)
