#!/usr/bin/env python3
"""Writes one release zip with the same bytes wherever and whenever it is made: the
entries in the order given, each with the time SOURCE_DATE_EPOCH (the last commit's),
taken as UTC whatever the time zone, and the same permissions. Texts are written as
Windows-1252 with CR LF, so that Windows 7's Notepad shows them right; a character
that Windows-1252 lacks stops the release.

Usage: release_zip.py OUT.zip (--file NAME=SOURCE | --text NAME=SOURCE)...
"""
import argparse
import os
import sys
import time
import zipfile

ZIP_EPOCH = 315532800  # 1980-01-01, the earliest time a zip entry can hold


def entry(argument: str) -> tuple:
    name, separator, source = argument.partition("=")
    if not separator or not name or not source:
        raise argparse.ArgumentTypeError(f"not NAME=SOURCE: {argument}")
    return name, source


def windows_text(source: str) -> bytes:
    with open(source, encoding="utf-8", newline="") as text:
        lines = text.read().replace("\r\n", "\n").split("\n")
    return "\r\n".join(lines).encode("cp1252")


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--file", type=entry, action="append", default=[], dest="entries",
                        help="NAME=SOURCE, its bytes as they are")
    parser.add_argument("--text", type=lambda a: (*entry(a), "text"), action="append",
                        dest="entries", help="NAME=SOURCE, UTF-8 text as Windows-1252 and CR LF")
    arguments = parser.parse_args()
    epoch = max(int(os.environ["SOURCE_DATE_EPOCH"]), ZIP_EPOCH)
    stamp = time.gmtime(epoch)[:6]

    with zipfile.ZipFile(arguments.output, "w") as archive:
        for name, source, *kind in arguments.entries:
            if kind:
                data = windows_text(source)
            else:
                with open(source, "rb") as file:
                    data = file.read()
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3  # Unix, so that the permissions below are read
            info.external_attr = 0o100644 << 16  # a plain file, rw-r--r--
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)
    return 0


if __name__ == "__main__":
    sys.exit(main())
