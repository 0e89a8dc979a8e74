#!/usr/bin/env bash
# Installs what is missing, builds the three trees and runs every test: the native
# ones under the sanitizers, the Windows ones under Wine, and each fuzz target for a
# bounded time. Exits non-zero on any failure; lists every skipped test with its reason.
# Extra arguments go to ctest, e.g.  scripts/test.sh -R report_save
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh || exit 1
started=$(date +%s)

# The Wine prefix that the Windows tests copy is booted meanwhile (it needs no build);
# the tests' own fixture then finds it ready.
mkdir -p build/windows
cmake/wine-run.sh --make-template build/windows >/dev/null 2>&1 &
template=$!

scripts/build.sh native windows fuzz || exit 1
wait $template

status=0
echo "== native tests"
ctest --test-dir build/native --output-on-failure -j "$(nproc)" "$@" || status=1
# The fuzzers run beside the Windows tests, which wait on windows and Wine much of the
# time; at the lowest priority, so the windows' timing is not theirs to disturb.
nice -n 19 ctest --test-dir build/fuzz --output-on-failure -j "$(nproc)" "$@" \
  > build/fuzz/ctest.log 2>&1 &
fuzz=$!
echo "== windows tests"
ctest --test-dir build/windows --output-on-failure -j "$(nproc)" "$@" || status=1
echo "== fuzz tests"
wait $fuzz || status=1
cat build/fuzz/ctest.log

python3 scripts/skipped_tests.py build/native build/windows
echo "== $(( $(date +%s) - started )) s after the packages were in place; exit status $status"
exit $status
