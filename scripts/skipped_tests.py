#!/usr/bin/env python3
"""Lists the GoogleTest cases that the last ctest run of each build tree skipped, with
the reason each gave, so that a skip is never mistaken for a pass; and the test
programs that did not run at all (wine-run.sh skips every 32-bit program where 32-bit
Wine does not run), with theirs.

Usage: skipped_tests.py BUILD_TREE...
"""
import re
import sys
from pathlib import Path

# GoogleTest prints "file:line: Skipped", the reason, then "[  SKIPPED ] Case (n ms)".
SKIP = re.compile(r"^.*: Skipped\r?\n(?P<reason>(?:(?!\[).*\r?\n)*?)\[  SKIPPED \] (?P<case>\S+) \(",
                  re.MULTILINE)

# CTest's log starts each entry with "n/m Testing: name"; wine-run.sh says why it ran
# none of a program with "wine-run.sh: skipped: reason".
ENTRY = re.compile(r"^\d+/\d+ Testing: (?P<name>\S+)$", re.MULTILINE)
WHOLE_SKIP = re.compile(r"^wine-run\.sh: skipped: (?P<reason>.*?)\r?$", re.MULTILINE)


def skipped(tree: Path) -> dict:
    log = tree / "Testing" / "Temporary" / "LastTest.log"
    if not log.exists():
        return {}
    text = log.read_text(encoding="utf-8", errors="replace")
    found = {m["case"]: " ".join(m["reason"].split()) for m in SKIP.finditer(text)}
    entries = list(ENTRY.finditer(text))
    for entry, following in zip(entries, entries[1:] + [None]):
        output = text[entry.end():following.start() if following else len(text)]
        whole = WHOLE_SKIP.search(output)
        if whole:
            found[f"{entry['name']} (all of it)"] = whole["reason"]
    return found


def main() -> int:
    found = False
    for name in sys.argv[1:]:
        for case, reason in sorted(skipped(Path(name)).items()):
            if not found:
                print("== skipped tests (they did not run; each says why)")
                found = True
            print(f"  {Path(name).name}: {case}: {reason or '(no reason given)'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
