#!/usr/bin/env bash
# Installs what is missing, builds the four trees and runs every test: the native
# ones under the sanitizers, the Windows ones under Wine (64-bit, and beside it 32-bit where
# 32-bit Wine runs; elsewhere those are listed as skipped), and each fuzz target for a
# bounded time. Exits non-zero on any failure; lists every skipped test with its reason.
# Extra arguments go to ctest, e.g.  scripts/test.sh -R report_save
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh || exit 1
started=$(date +%s)
# Seconds since the packages were in place, for the lines that say when each tree was
# built.
elapsed() { echo $(( $(date +%s) - started )); }
built=()

# The work overlaps where it can, so that neither core waits: the Windows tree builds
# (the longest) and the Wine prefix that its tests copy boots (it needs no build) while
# the native tree builds and its tests run. The fuzz tree then builds and its fuzzers
# run beside the Windows build and tests, which wait on windows and Wine much of the
# time; at the lowest priority, so the windows' timing is not theirs to disturb.
# The 32-bit tree builds from the start at the lowest priority too, on what the rest
# leaves idle: first its program, which some 64-bit tests read (while program.pending
# is there, those wait for it: the fixture other_program of tests/app/CMakeLists.txt),
# then its tests, which run beside the 64-bit ones; those only where 32-bit programs
# run at all (elsewhere wine-run.sh skips each 32-bit test program with the reason,
# and building them would only cost time). Once the Windows tests start, it is raised
# to the normal priority (root may; others wait longer). It runs
# as a process group of its own (job control, set -m), so that renice reaches every
# compiler it starts; not in a session of its own (setsid), since the kernel's autogroup
# would then share the cores equally between the sessions, whatever their nice values.
mkdir -p build/windows build/windows32
cmake/wine-run.sh --make-template build/windows >/dev/null 2>&1 &
template=$!
scripts/build.sh windows >build/windows/build.log 2>&1 &
windows_build=$!
touch build/windows32/program.pending
tree32=program32
[ "$(cmake/wine-run.sh --runs-32-bit)" = yes ] && tree32=windows32
set -m
nice -n 19 bash -c "scripts/build.sh program32; built=\$?; rm -f build/windows32/program.pending;
  [ \$built = 0 ] &&
  scripts/build.sh $tree32" >build/windows32/build.log 2>&1 &
windows32_build=$!
set +m
trap 'kill -- -$windows32_build 2>/dev/null; rm -f build/windows32/program.pending' EXIT
priority32() { renice -n "$1" -g $windows32_build >/dev/null 2>&1 || true; }

status=0
echo "== native tests"
if scripts/build.sh native; then
  built+=("native $(elapsed) s")
  ctest --test-dir build/native --output-on-failure -j "$(nproc)" "$@" || status=1
else
  status=1
fi
# The fuzz tree builds and its targets run at the lowest priority from here on, on what
# the Windows build and then the Windows tests leave idle.
mkdir -p build/fuzz
nice -n 19 bash -c 'scripts/build.sh fuzz && ctest --test-dir build/fuzz --output-on-failure \
  -j "$(nproc)" "$@"' fuzz "$@" > build/fuzz/ctest.log 2>&1 &
fuzz=$!

# The Windows trees' tests run side by side: most of their time is spent waiting on
# Wine and the windows, and each test has a prefix and a display of its own. The 64-bit
# tests start once their tree and the prefix template are there (those that read the
# 32-bit program wait for it); the 32-bit tests beside them once theirs is built.
windows_status=0
if wait $windows_build; then
  built+=("windows $(elapsed) s")
  priority32 0
  wait $template
  ctest --test-dir build/windows --output-on-failure -j "$(nproc)" "$@" \
    >build/windows/ctest.log 2>&1 &
  windows_tests=$!
else
  cp build/windows/build.log build/windows/ctest.log
  windows_status=1
  windows_tests=
fi
windows32_status=0
priority32 0
if wait $windows32_build; then
  built+=("windows32 $(elapsed) s")
  ctest --test-dir build/windows32 --output-on-failure -j "$(nproc)" "$@" \
    >build/windows32/ctest.log 2>&1 || windows32_status=1
else
  cp build/windows32/build.log build/windows32/ctest.log
  windows32_status=1
fi
if [ -n "$windows_tests" ]; then
  wait $windows_tests || windows_status=1
fi
echo "== windows tests"
cat build/windows/ctest.log
echo "== windows32 tests"
cat build/windows32/ctest.log
[ $windows_status = 0 ] && [ $windows32_status = 0 ] || status=1
echo "== fuzz tests"
wait $fuzz || status=1
cat build/fuzz/ctest.log

python3 scripts/skipped_tests.py build/native build/windows build/windows32
(IFS=","; echo "== trees built, seconds after the packages: ${built[*]}")
echo "== $(( $(date +%s) - started )) s after the packages were in place; exit status $status"
exit $status
