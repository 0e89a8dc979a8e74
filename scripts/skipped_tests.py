#!/usr/bin/env python3
"""Lists the GoogleTest cases that the last ctest run of each build tree skipped, with
the reason each gave, so that a skip is never mistaken for a pass.

Usage: skipped_tests.py BUILD_TREE...
"""
import re
import sys
from pathlib import Path

# GoogleTest prints "file:line: Skipped", the reason, then "[  SKIPPED ] Case (n ms)".
SKIP = re.compile(r"^.*: Skipped\r?\n(?P<reason>(?:(?!\[).*\r?\n)*?)\[  SKIPPED \] (?P<case>\S+) \(",
                  re.MULTILINE)


def skipped(tree: Path) -> dict:
    log = tree / "Testing" / "Temporary" / "LastTest.log"
    if not log.exists():
        return {}
    text = log.read_text(encoding="utf-8", errors="replace")
    return {m["case"]: " ".join(m["reason"].split()) for m in SKIP.finditer(text)}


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
