#!/usr/bin/env python3
"""Writes one release package (.msi) of one word size with the same bytes wherever and
whenever it is made, from release/TW-ReportDef-Saver.wxs, by wixl.

The files are put under their installed names in a folder of their own (texts as
Windows-1252 with CR LF, as in the zips), each with the time SOURCE_DATE_EPOCH, which
the package's cabinet keeps. The codes:
  UpgradeCode   one for each word size, written below, the same for every version;
  ProductCode   a name-based UUID of the version and the word size;
  package code  a name-based UUID of the version, the word size and the files' contents
                (Windows Installer takes two packages with one code for the same file).
wixl writes the time of the build into the summary information and a random package
code: the code is set afterwards (msibuild), the two times to SOURCE_DATE_EPOCH
(msi_summary_times.py). Two more fixes wixl cannot write: the upgrade also replaces a
version that differs from this one only in the fourth field (Windows Installer compares
only the first three), and the help link's custom action gets its plain type (51, a
property set, nothing run). Finally the package is read back with msiinfo and checked.

Usage: release_msi.py OUT.msi --arch x64|x86 --version V (--file NAME=SOURCE | --text NAME=SOURCE)...
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import time
import uuid
import xml.etree.ElementTree as ElementTree

from msi_summary_times import CompoundFileError, set_summary_times
from release_zip import entry, windows_text

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "release",
                      "TW-ReportDef-Saver.wxs")
WIX = "{http://schemas.microsoft.com/wix/2006/wi}"
# For ever: a later package with the same UpgradeCode replaces an installed one.
UPGRADE_CODES = {
    "x64": "{E4458C61-2E71-4232-8C89-4849420E674F}",
    "x86": "{5C4C9F39-66EF-4266-8447-F4B00D887DCB}",
}
# The namespace of the name-based codes; changing it changes every ProductCode.
CODE_NAMESPACE = uuid.UUID("950F2011-5198-4301-84A4-3BA3127D67A3")
PROGRAM_FILES = {"x64": ("ProgramFiles64Folder", "yes"), "x86": ("ProgramFilesFolder", "no")}
MSIDB_UPGRADE_MIGRATE_FEATURES = 0x001
MSIDB_UPGRADE_VERSION_MAX_INCLUSIVE = 0x200
CUSTOM_ACTION_SET_PROPERTY = 51


class ReleaseError(Exception):
    pass


def product_code(version: str, arch: str) -> str:
    return "{%s}" % str(uuid.uuid5(CODE_NAMESPACE, f"TW-ReportDef-Saver {version} {arch}")).upper()


def package_code(version: str, arch: str, contents: bytes) -> str:
    digest = hashlib.sha256(contents).hexdigest()
    name = f"TW-ReportDef-Saver package {version} {arch} {digest}"
    return "{%s}" % str(uuid.uuid5(CODE_NAMESPACE, name)).upper()


def check_version(version: str) -> None:
    """A version that Windows Installer takes: major.minor.build[.revision], at most
    255.255.65535, and 65535 for the fourth field (which it does not compare)."""
    fields = version.split(".")
    limits = [255, 255, 65535, 65535]
    if not 3 <= len(fields) <= 4 or not all(re.fullmatch(r"[0-9]{1,5}", f) for f in fields) \
            or any(int(f) > limit for f, limit in zip(fields, limits)):
        raise ReleaseError(f"not a Windows Installer version: {version!r}")


def installed_names() -> set:
    """The files the package source takes from the staging folder."""
    tree = ElementTree.parse(SOURCE)
    return {node.get("Source") for node in tree.iter(WIX + "File")}


def stage(folder: str, entries: list, epoch: int) -> bytes:
    """Writes the entries into `folder`; returns their names and contents, for the code."""
    names = {name for name, *_ in entries}
    wanted = installed_names()
    if names != wanted or len(names) != len(entries):
        raise ReleaseError(f"the package takes {sorted(wanted)}, given {sorted(names)}")
    summary = hashlib.sha256()
    for name, source, *kind in sorted(entries):
        if kind:
            data = windows_text(source)
        else:
            with open(source, "rb") as file:
                data = file.read()
        target = os.path.join(folder, *name.split("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as file:
            file.write(data)
        os.utime(target, (epoch, epoch))
        summary.update(name.encode() + b"\0" + hashlib.sha256(data).digest())
    return summary.digest()


def run(command: list, cwd: str = None) -> str:
    result = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True,
                            text=True, encoding="utf-8", errors="replace")
    if result.returncode != 0 or result.stderr.strip():
        raise ReleaseError(f"{command[0]} failed ({result.returncode}): "
                           f"{result.stderr.strip() or result.stdout.strip()}")
    return result.stdout


def exported(package: str, table: str) -> dict:
    """A table of two columns (key, value) as msiinfo exports it (times in UTC)."""
    lines = run(["env", "TZ=UTC", "msiinfo", "export", package, table]).split("\n")[3:]
    return dict(line.rstrip("\r").split("\t", 1) for line in lines if line)


def build(output: str, arch: str, version: str, entries: list, epoch: int) -> None:
    output = os.path.abspath(output)
    codes = {"ProductCode": product_code(version, arch), "UpgradeCode": UPGRADE_CODES[arch]}
    folder, win64 = PROGRAM_FILES[arch]
    with tempfile.TemporaryDirectory(prefix="tw-msi-") as staging:
        contents = stage(staging, entries, epoch)
        defines = {**codes, "Version": version, "ProgramFiles": folder, "Win64": win64}
        command = ["wixl", "--arch", arch, "--output", output]
        for name, value in defines.items():
            command += ["--define", f"{name}={value}"]
        run(command + [os.path.abspath(SOURCE)], cwd=staging)
    code = package_code(version, arch, contents)
    # The row that finds an older version: its attributes are part of the table's key,
    # so it is replaced, not updated.
    upgrade = MSIDB_UPGRADE_MIGRATE_FEATURES | MSIDB_UPGRADE_VERSION_MAX_INCLUSIVE
    run(["msibuild", output,
         "-q", "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'",
         "-q", "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMin`, `VersionMax`, `Language`, "
               "`Attributes`, `Remove`, `ActionProperty`) VALUES "
               f"('{codes['UpgradeCode']}', '', '{version}', '', {upgrade}, '', "
               "'WIX_UPGRADE_DETECTED')",
         "-q", f"UPDATE `CustomAction` SET `Type` = {CUSTOM_ACTION_SET_PROPERTY} "
               "WHERE `Action` = 'HelpLinkToGuide'",
         "-s", f"TW-ReportDef-Saver {version}", "TW-ReportDef-Saver authors",
         f"{'x64' if arch == 'x64' else 'Intel'};1031", code])
    set_summary_times(output, epoch)

    # Read back what matters: a wixl or msitools that writes otherwise stops the release.
    stamp = time.strftime("%Y/%m/%d %H:%M:%S", time.gmtime(epoch))
    summary = exported(output, "_SummaryInformation")
    expected = {"9": code, "12": stamp, "13": stamp}
    properties = exported(output, "Property")
    expected_properties = {"ProductCode": codes["ProductCode"], "ProductVersion": version,
                           "UpgradeCode": codes["UpgradeCode"]}
    if any(summary.get(k) != v for k, v in expected.items()) or \
            any(properties.get(k) != v for k, v in expected_properties.items()):
        raise ReleaseError(f"{output}: the package does not hold what was written: "
                           f"{summary} {properties}")


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--arch", choices=sorted(UPGRADE_CODES), required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--file", type=entry, action="append", default=[], dest="entries",
                        help="NAME=SOURCE, its bytes as they are")
    parser.add_argument("--text", type=lambda a: (*entry(a), "text"), action="append",
                        dest="entries", help="NAME=SOURCE, UTF-8 text as Windows-1252 and CR LF")
    arguments = parser.parse_args()
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    try:
        check_version(arguments.version)
        build(arguments.output, arguments.arch, arguments.version, arguments.entries, epoch)
    except (ReleaseError, CompoundFileError) as error:
        print(f"release_msi.py: {error}", file=sys.stderr)
        if os.path.exists(arguments.output):
            os.remove(arguments.output)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
