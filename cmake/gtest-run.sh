#!/usr/bin/env bash
# Runs one native GoogleTest program for a CTest entry and passes on its exit code; a
# run that passed but skipped cases exits with 77, which CTest shows as skipped, so
# that a skip is never mistaken for a pass (scripts/skipped_tests.py lists each case).
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
if [ "$status" -eq 0 ] && grep -q '^\[  SKIPPED \]' <<<"$output"; then
  exit 77
fi
exit "$status"
