#!/usr/bin/env bash
# Installs what is missing, builds the three trees and runs every test: the native
# ones under the sanitizers, the Windows ones under Wine, and each fuzz target for a
# bounded time. Exits non-zero on any failure; lists every skipped test with its reason.
# Extra arguments go to ctest, e.g.  scripts/test.sh -R report_save
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh || exit 1
started=$(date +%s)

# The work overlaps where it can, so that neither core waits: the Windows tree builds
# (the longest) and the Wine prefix that its tests copy boots (it needs no build) while
# the native tree builds and its tests run and the fuzz tree builds. The fuzzers then
# run beside the Windows tests, which wait on windows and Wine much of the time; at the
# lowest priority, so the windows' timing is not theirs to disturb.
mkdir -p build/windows
cmake/wine-run.sh --make-template build/windows >/dev/null 2>&1 &
template=$!
scripts/build.sh windows >build/windows/build.log 2>&1 &
windows_build=$!

status=0
echo "== native tests"
if scripts/build.sh native; then
  ctest --test-dir build/native --output-on-failure -j "$(nproc)" "$@" || status=1
else
  status=1
fi
scripts/build.sh fuzz || status=1
nice -n 19 ctest --test-dir build/fuzz --output-on-failure -j "$(nproc)" "$@" \
  > build/fuzz/ctest.log 2>&1 &
fuzz=$!

echo "== windows tests"
if wait $windows_build; then
  wait $template
  ctest --test-dir build/windows --output-on-failure -j "$(nproc)" "$@" || status=1
else
  cat build/windows/build.log
  status=1
fi
echo "== fuzz tests"
wait $fuzz || status=1
cat build/fuzz/ctest.log

python3 scripts/skipped_tests.py build/native build/windows
echo "== $(( $(date +%s) - started )) s after the packages were in place; exit status $status"
exit $status
