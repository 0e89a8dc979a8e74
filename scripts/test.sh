#!/usr/bin/env bash
# Installs what is missing, builds the three trees and runs every test: the native
# ones under the sanitizers, the Windows ones under Wine, and each fuzz target for a
# bounded time. Exits non-zero on any failure.
# Extra arguments go to ctest, e.g.  scripts/test.sh -R report_save
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh || exit 1
scripts/build.sh native windows fuzz || exit 1

status=0
for tree in native windows fuzz; do
  echo "== $tree tests"
  ctest --test-dir "build/$tree" --output-on-failure -j "$(nproc)" "$@" || status=1
done
exit $status
