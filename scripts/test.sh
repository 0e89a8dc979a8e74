#!/usr/bin/env bash
# Installs what is missing, builds the four trees and runs every test: the native
# ones under the sanitizers, the Windows ones under Wine (64-bit, then 32-bit where
# 32-bit Wine runs; elsewhere those are listed as skipped), and each fuzz target for a
# bounded time. Exits non-zero on any failure; lists every skipped test with its reason.
# Extra arguments go to ctest, e.g.  scripts/test.sh -R report_save
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh || exit 1
started=$(date +%s)

# The work overlaps where it can, so that neither core waits: the Windows tree builds
# (the longest), then the 32-bit program, which the 64-bit tests read, and the Wine
# prefix that the tests copy boots (it needs no build), while the native tree builds
# and its tests run and the fuzz tree builds. The fuzzers and the rest of the 32-bit
# tree then run beside the 64-bit Windows tests, which wait on windows and Wine much of
# the time; at the lowest priority, so the windows' timing is not theirs to disturb.
# The 32-bit tests come last.
mkdir -p build/windows build/windows32
cmake/wine-run.sh --make-template build/windows >/dev/null 2>&1 &
template=$!
{ scripts/build.sh windows >build/windows/build.log 2>&1 && scripts/build.sh program32 \
    >build/windows32/build.log 2>&1; } &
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
windows32_build=""
if wait $windows_build; then
  nice -n 19 scripts/build.sh windows32 >>build/windows32/build.log 2>&1 &
  windows32_build=$!
  wait $template
  ctest --test-dir build/windows --output-on-failure -j "$(nproc)" "$@" || status=1
else
  cat build/windows/build.log build/windows32/build.log 2>/dev/null
  status=1
fi
echo "== windows32 tests"
if [ -n "$windows32_build" ] && wait $windows32_build; then
  ctest --test-dir build/windows32 --output-on-failure -j "$(nproc)" "$@" || status=1
elif [ -n "$windows32_build" ]; then
  cat build/windows32/build.log
  status=1
fi
echo "== fuzz tests"
wait $fuzz || status=1
cat build/fuzz/ctest.log

python3 scripts/skipped_tests.py build/native build/windows build/windows32
echo "== $(( $(date +%s) - started )) s after the packages were in place; exit status $status"
exit $status
