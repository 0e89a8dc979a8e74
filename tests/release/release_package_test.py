#!/usr/bin/env python3
"""The release's Windows Installer packages and its signing, from the test trees' programs
(scripts/release_package.sh, as scripts/release.sh calls it after its own build):

- the tables that matter, read back with msiinfo: codes, version, components, shortcuts,
  upgrade rows, nothing unwanted (service, custom code, reboot, desktop);
- the same input gives the same bytes, in another time zone, in another folder;
- signed with a throwaway certificate authority's code-signing certificate: every program
  file and package verifies, a changed byte does not, the password reaches no output and
  no temporary file outlives the run, and --timestamp asks the given server;
- under Wine: msiexec installs into "C:\\Program Files" (a blank in the name), the
  installed program and its console companion run from there, the next version (signed)
  replaces the first, the first is then refused over it, and msiexec /x leaves no file
  and no key of ours. The x86 package goes into "C:\\Program Files (x86)".

Three releases are packed once (version V unsigned, V again elsewhere, the next version
signed) and every check reads them.

Runs inside `wine-run.sh --linux`, which provides the prefix and a wineserver that stays
up between the runs.

Usage: release_package_test.py SOURCE PROGRAMS64 PROGRAMS32
"""
import os
import re
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import unittest
import zipfile

SOURCE, PROGRAMS64, PROGRAMS32 = sys.argv[1:4]
sys.path.insert(0, os.path.join(SOURCE, "tests", "app", "program"))
from wine_program import run, windows_name  # noqa: E402

PACKAGE = os.path.join(SOURCE, "scripts", "release_package.sh")
EPOCH = 1767225600  # 2026-01-01 00:00:00 UTC, the "commit" time of every release here
PASSWORD = "Kennwort-nur-fuer-diesen-Test-7319"
# For ever: changing either orphans every installed copy.
UPGRADE_CODES = {"x64": "{E4458C61-2E71-4232-8C89-4849420E674F}",
                 "x86": "{5C4C9F39-66EF-4266-8447-F4B00D887DCB}"}
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
FOLDERS = {"x64": "Program Files", "x86": "Program Files (x86)"}
GUID = re.compile(r"\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}")


def next_version(version):
    """The version after `version` as Windows Installer compares it (three fields)."""
    fields = version.split(".")
    fields[2] = str(int(fields[2]) + 1)
    return ".".join(fields)


with open(os.path.join(SOURCE, "VERSION"), encoding="ascii") as version_file:
    VERSION = version_file.readline().strip()
NEXT = next_version(VERSION)


def table(package, name):
    """A table as msiinfo exports it: a list of rows, each a list of fields."""
    result = subprocess.run(["msiinfo", "export", package, name], capture_output=True,
                            env={**os.environ, "TZ": "UTC"}, check=True)
    lines = result.stdout.decode("cp1252").split("\r\n" if b"\r\n" in result.stdout else "\n")
    return [line.split("\t") for line in lines[3:] if line]


def packed(code):
    """A code as Windows Installer's own keys name it (each group's digits reversed)."""
    digits = code.strip("{}").replace("-", "")
    parts = [digits[0:8], digits[8:12], digits[12:16]] + \
        [digits[i:i + 2] for i in range(16, 32, 2)]
    return "".join(part[::-1] for part in parts)


class Pki:
    """A throwaway certificate authority and a code-signing certificate it issued, in a
    PKCS#12 file whose password is in a file beside it; all in `folder`."""

    def __init__(self, folder):
        self.folder = folder
        os.mkdir(folder)
        path = self.path
        self.authority = path("ca.pem")
        self.certificate = path("sign.pfx")
        self.password_file = path("password.txt")
        with open(self.password_file, "w", encoding="utf-8") as file:
            file.write(PASSWORD + "\n")
        with open(path("code-signing.cnf"), "w", encoding="ascii") as file:
            file.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                       "extendedKeyUsage=codeSigning\n")
        openssl = ["openssl"]
        self.run(openssl + ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                            "-keyout", path("ca.key"), "-out", self.authority,
                            "-subj", "/CN=Test-Zertifizierungsstelle",
                            "-addext", "basicConstraints=critical,CA:TRUE",
                            "-addext", "keyUsage=critical,keyCertSign,cRLSign"])
        self.run(openssl + ["req", "-newkey", "rsa:2048", "-nodes", "-keyout", path("sign.key"),
                            "-out", path("sign.csr"), "-subj", "/CN=Test-Codesignatur"])
        self.run(openssl + ["x509", "-req", "-in", path("sign.csr"), "-CA", self.authority,
                            "-CAkey", path("ca.key"), "-CAcreateserial", "-days", "2",
                            "-extfile", path("code-signing.cnf"), "-out", path("sign.pem")])
        self.run(openssl + ["pkcs12", "-export", "-inkey", path("sign.key"),
                            "-in", path("sign.pem"), "-certfile", self.authority,
                            "-passout", "file:" + self.password_file, "-out", self.certificate])

    def path(self, name):
        return os.path.join(self.folder, name)

    @staticmethod
    def run(command):
        subprocess.run(command, check=True, capture_output=True)

    def verifies(self, path):
        return subprocess.run(["osslsigncode", "verify", "-CAfile", self.authority,
                               "-in", path], capture_output=True).returncode == 0


class Release:
    """One release packed by release_package.sh into `folder`."""

    def __init__(self, folder, version, signing=(), time_zone="UTC"):
        self.folder, self.version = folder, version
        self.scratch = folder + ".tmp"  # the packing's TMPDIR: empty again afterwards
        os.makedirs(self.scratch)
        environment = {**os.environ, "SOURCE_DATE_EPOCH": str(EPOCH), "TZ": time_zone,
                       "TMPDIR": self.scratch}
        self.result = subprocess.run(
            [PACKAGE, version, PROGRAMS64, PROGRAMS32, folder, *signing],
            env=environment, capture_output=True, stdin=subprocess.DEVNULL)

    def path(self, name):
        return os.path.join(self.folder, name)

    def msi(self, arch):
        return self.path(f"TW-ReportDef-Saver-{self.version}-{arch}.msi")

    def zip(self, arch):
        bits = "64" if arch == "x64" else "32"
        return self.path(f"TW-ReportDef-Saver-{self.version}-win{bits}.zip")

    def contents(self, arch):
        """The zip's files: what the package must install, byte for byte."""
        with zipfile.ZipFile(self.zip(arch)) as archive:
            return {info.filename: archive.read(info) for info in archive.infolist()}

    def properties(self, arch):
        return dict(row[:2] for row in table(self.msi(arch), "Property"))

    def product_code(self, arch):
        return self.properties(arch)["ProductCode"]


def setUpModule():
    global FOLDER, PKI, FIRST, AGAIN, SECOND
    FOLDER = tempfile.mkdtemp(prefix="tw-release-test-")
    os.chmod(FOLDER, stat.S_IRWXU)  # the key and its password: ours alone
    try:
        PKI = Pki(os.path.join(FOLDER, "pki"))
        FIRST = Release(os.path.join(FOLDER, "first"), VERSION)
        AGAIN = Release(os.path.join(FOLDER, "again", "elsewhere"), VERSION,
                        time_zone="Pacific/Kiritimati")
        SECOND = Release(os.path.join(FOLDER, "second"), NEXT,
                         ["--sign", PKI.certificate, "--sign-password-file", PKI.password_file])
        for release in (FIRST, AGAIN, SECOND):
            if release.result.returncode != 0:
                raise AssertionError(release.result.stderr.decode(errors="replace"))
    except BaseException:
        shutil.rmtree(FOLDER)  # tearDownModule does not run after a failed setUpModule
        raise


def tearDownModule():
    shutil.rmtree(FOLDER)


class PackageTablesTest(unittest.TestCase):
    def test_codes_version_and_summary(self):
        for arch, template in (("x64", "x64;1031"), ("x86", "Intel;1031")):
            with self.subTest(arch=arch):
                first, second = FIRST.properties(arch), SECOND.properties(arch)
                self.assertEqual(first["UpgradeCode"], UPGRADE_CODES[arch])
                self.assertEqual(second["UpgradeCode"], UPGRADE_CODES[arch])
                self.assertEqual((first["ProductVersion"], second["ProductVersion"]),
                                 (VERSION, NEXT))
                self.assertRegex(first["ProductCode"], GUID)
                self.assertNotEqual(first["ProductCode"], second["ProductCode"])
                self.assertEqual(first["ProductCode"], AGAIN.product_code(arch))
                self.assertEqual(first["Manufacturer"], "TW-ReportDef-Saver authors")
                self.assertEqual(first["ALLUSERS"], "1")  # per machine
                summary = dict(row[:2] for row in table(FIRST.msi(arch), "_SummaryInformation"))
                self.assertEqual(summary["7"], template)
                self.assertEqual(summary["12"], "2026/01/01 00:00:00")
                self.assertEqual(summary["13"], "2026/01/01 00:00:00")
                codes = {release.properties(a)["ProductCode"] for release in (FIRST, SECOND)
                         for a in ("x64", "x86")}
                self.assertEqual(len(codes), 4, "a code of its own for each version and word size")
                package_code = summary["9"]
                self.assertRegex(package_code, GUID)
                other = dict(row[:2] for row in table(SECOND.msi(arch), "_SummaryInformation"))
                self.assertNotEqual(other["9"], package_code)

    def test_each_file_its_component_in_the_program_folder(self):
        for arch, folder, attributes in (("x64", "ProgramFiles64Folder", "256"),
                                         ("x86", "ProgramFilesFolder", "0")):
            with self.subTest(arch=arch):
                package = FIRST.msi(arch)
                directories = {row[0]: row[1:] for row in table(package, "Directory")}
                self.assertEqual(directories["INSTALLDIR"], [folder, "TW-ReportDef-Saver"])
                self.assertEqual(directories["SAMPLES"], ["INSTALLDIR", "Beispiele"])
                self.assertNotIn("DesktopFolder", directories)
                files = {row[0]: row for row in table(package, "File")}
                installed = {("Beispiele/" if components_dir == "SAMPLES" else "") + files[key][2]
                             for _, _, components_dir, _, _, key in table(package, "Component")}
                self.assertEqual(installed, set(FIRST.contents(arch)))
                for name, _, _, component_attributes, _, key in table(package, "Component"):
                    self.assertEqual(key, name, "each component's key is its own file")
                    self.assertEqual(files[key][1], name)
                    self.assertEqual(component_attributes, attributes)
                shortcuts = {row[2]: (row[1], row[4]) for row in table(package, "Shortcut")}
                self.assertEqual(shortcuts, {
                    "TW-ReportDef-Saver": ("ProgramMenuFolder", "[#Program]"),
                    "TW-ReportDef-Saver Anleitung": ("ProgramMenuFolder", "[#Guide]")})

    def test_upgrade_rows_and_nothing_unwanted(self):
        for arch in ("x64", "x86"):
            with self.subTest(arch=arch):
                package = FIRST.msi(arch)
                upgrade = sorted(row[1:] for row in table(package, "Upgrade"))
                # Older: any version up to this one's three fields, which Windows
                # Installer compares (0x200: VersionMax included; 1: features migrate);
                # newer: detect only (2), and the launch condition refuses it.
                self.assertEqual(upgrade, [["", VERSION, "", "513", "", "WIX_UPGRADE_DETECTED"],
                                           [VERSION, "", "", "2", "", "WIX_DOWNGRADE_DETECTED"]])
                condition, message = table(package, "LaunchCondition")[0]
                self.assertEqual(condition, "NOT WIX_DOWNGRADE_DETECTED")
                self.assertIn("neuere Version von TW-ReportDef-Saver ist schon installiert",
                              message)
                self.assertEqual(table(package, "CustomAction"),
                                 [["HelpLinkToGuide", "51", "ARPHELPLINK",
                                   "[INSTALLDIR]Anleitung.html", ""]])
                self.assertEqual(table(package, "ServiceInstall"), [])
                actions = {row[0] for row in table(package, "InstallExecuteSequence")}
                self.assertFalse(actions & {"ScheduleReboot", "ForceReboot"})


class ReproducibleTest(unittest.TestCase):
    def test_same_input_gives_the_same_bytes_elsewhere_and_in_another_time_zone(self):
        names = sorted(os.listdir(FIRST.folder))
        self.assertEqual(names, sorted(os.listdir(AGAIN.folder)))
        self.assertEqual(len([n for n in names if n.endswith(".msi")]), 2)
        for name in names:
            with self.subTest(name=name), open(FIRST.path(name), "rb") as one, \
                    open(AGAIN.path(name), "rb") as other:
                self.assertEqual(one.read(), other.read())
        with open(FIRST.path("SHA256SUMS"), encoding="ascii") as sums:
            listed = sorted(line.split("  ")[1].strip() for line in sums)
        self.assertEqual(listed, [n for n in names if n != "SHA256SUMS"])


class SigningTest(unittest.TestCase):
    def signed_files(self, release):
        """Each program file of both zips (extracted) and both packages."""
        folder = release.folder + ".extracted"
        files = [release.msi("x64"), release.msi("x86")]
        for arch in ("x64", "x86"):
            for name, data in release.contents(arch).items():
                if name.endswith((".exe", ".com")):
                    path = os.path.join(folder, arch, name)
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    with open(path, "wb") as file:
                        file.write(data)
                    files.append(path)
        return files

    def test_every_program_file_and_package_verifies_and_a_changed_byte_does_not(self):
        signed = self.signed_files(SECOND)
        self.assertEqual(len(signed), 6)
        for path in signed:
            with self.subTest(path=os.path.basename(path)):
                self.assertTrue(PKI.verifies(path))
        for path in self.signed_files(FIRST):
            self.assertFalse(PKI.verifies(path), "an unsigned file does not verify")
        # One byte of the program's code, after signing.
        changed = signed[2] + ".changed"
        with open(signed[2], "rb") as file:
            data = bytearray(file.read())
        data[0x400] ^= 1
        with open(changed, "wb") as file:
            file.write(data)
        self.assertFalse(PKI.verifies(changed))

    def test_the_password_stays_in_its_file(self):
        outputs = SECOND.result.stdout + SECOND.result.stderr
        self.assertNotIn(PASSWORD.encode("utf-8"), outputs)
        self.assertEqual(os.listdir(SECOND.scratch), [], "no temporary file outlives the run")
        for name in os.listdir(SECOND.folder):
            with open(SECOND.path(name), "rb") as file:
                self.assertNotIn(PASSWORD.encode("utf-8"), file.read())

    def test_a_timestamp_is_asked_of_the_given_server_and_its_failure_stops_the_release(self):
        # A server that takes one request and answers nothing.
        server = socket.create_server(("127.0.0.1", 0))
        port = server.getsockname()[1]
        requests = []

        def take_one():
            connection, _ = server.accept()
            with connection:
                connection.settimeout(10)
                requests.append(connection.recv(4096).split(b"\r\n", 1)[0])

        taker = threading.Thread(target=take_one)
        taker.start()
        failed = Release(os.path.join(FOLDER, "timestamped"), VERSION,
                         ["--sign", PKI.certificate, "--sign-password-file", PKI.password_file,
                          "--timestamp", f"http://127.0.0.1:{port}/zeitstempel"])
        taker.join(30)
        server.close()
        self.assertEqual([request.rsplit(b" ", 1)[0] for request in requests],
                         [b"POST /zeitstempel"])
        self.assertNotEqual(failed.result.returncode, 0)
        self.assertIn(b"signing", failed.result.stderr)
        self.assertFalse(os.path.exists(failed.path("SHA256SUMS")))


def installed_folder(arch):
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", FOLDERS[arch], "TW-ReportDef-Saver")


def windows_folder(arch):
    return "C:\\" + FOLDERS[arch] + "\\TW-ReportDef-Saver"


def start_menus():
    """Where a shortcut of a per-machine package may be: Windows puts it in the common
    Start menu; Wine's installer takes the user's for ProgramMenuFolder."""
    drive = os.path.join(os.environ["WINEPREFIX"], "drive_c")
    return [os.path.join(drive, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs"),
            os.path.join(drive, "users", os.environ.get("USER", "root"), "AppData", "Roaming",
                         "Microsoft", "Windows", "Start Menu", "Programs")]


def shortcuts():
    return sorted(name for menu in start_menus() if os.path.isdir(menu)
                  for name in os.listdir(menu) if name.startswith("TW-ReportDef-Saver"))


def registry_export(folder):
    """HKLM and HKCU as regedit exports them, as text."""
    text = ""
    for root in ("HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"):
        path = os.path.join(folder, root + ".reg")
        run("regedit", "/E", windows_name(path), root)
        with open(path, "rb") as export:
            text += export.read().decode("utf-16")
        os.remove(path)
    return text


def installer_cache():
    """The installer's copies of installed packages (C:\\windows\\Installer)."""
    folder = os.path.join(os.environ["WINEPREFIX"], "drive_c", "windows", "Installer")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def msiexec(*arguments):
    return run("msiexec", *arguments, "/qn").returncode


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tw-install-", dir=FOLDER)
        os.environ["WINEDEBUG"] = "-all"
        # A shortcut's creation would have Wine's menu builder copy it into this
        # machine's own desktop menus, outside the prefix.
        os.environ["WINEDLLOVERRIDES"] = os.environ.get("WINEDLLOVERRIDES", "") + \
            ";winemenubuilder.exe=d"
        os.environ["APPDATA"] = windows_name(self.folder)  # the program's backups

    def assert_installed(self, release, arch):
        folder = installed_folder(arch)
        for name, data in release.contents(arch).items():
            with open(os.path.join(folder, *name.split("/")), "rb") as file:
                self.assertEqual(file.read(), data, name)
        # A 32-bit package's entry is in the 32-bit view of the registry.
        view = "/reg:64" if arch == "x64" else "/reg:32"
        key = run("reg", "query", UNINSTALL + "\\" + release.product_code(arch), view)
        self.assertEqual(key.returncode, 0, f"no Apps & Features entry for {arch}")
        entry = key.stdout.decode("cp1252")
        for value in ("DisplayName    REG_SZ    TW-ReportDef-Saver",
                      "DisplayVersion    REG_SZ    " + release.version,
                      "Publisher    REG_SZ    TW-ReportDef-Saver authors",
                      "HelpLink    REG_SZ    " + windows_folder(arch) + "\\Anleitung.html"):
            self.assertIn(value, entry)

    def program(self, name, *arguments):
        return run(windows_folder("x64") + "\\" + name, *arguments)

    def test_install_run_upgrade_refuse_the_older_and_remove(self):
        cached_before = installer_cache()

        self.assertEqual(msiexec("/i", windows_name(FIRST.msi("x64"))), 0)
        self.assert_installed(FIRST, "x64")
        self.assertEqual(shortcuts(),
                         ["TW-ReportDef-Saver Anleitung.lnk", "TW-ReportDef-Saver.lnk"])
        self.check_program_runs_from_the_folder()

        # The next version, signed, replaces the first in place.
        self.assertEqual(msiexec("/i", windows_name(SECOND.msi("x64"))), 0)
        self.assert_installed(SECOND, "x64")
        self.assertNotEqual(run("reg", "query", UNINSTALL + "\\" + FIRST.product_code("x64"))
                            .returncode, 0, "the first version is gone")
        sample = windows_folder("x64") + r"\Beispiele\sample-table.twr"
        for name in ("TW-ReportDef-Saver.exe", "TW-ReportDef-Saver.com"):
            self.assertEqual(self.program(name, "/compare", sample, "/type", "Tabelle", "/q")
                             .returncode, 0, f"the signed {name} runs")

        # The older over the newer: refused, and the newer stays. Windows' msiexec ends
        # with 1603 (the install failed), Wine's with 67; the message is the launch
        # condition's (PackageTablesTest), which Wine's installer does not write into
        # the log, as Windows' does.
        log = os.path.join(self.folder, "older.log")
        self.assertNotEqual(msiexec("/i", windows_name(FIRST.msi("x64")), "/l*v",
                                    windows_name(log)), 0)
        self.assertIn("WIX_DOWNGRADE_DETECTED = " + SECOND.product_code("x64"), self.read_log(log))
        self.assert_installed(SECOND, "x64")

        # The 32-bit package beside it, into the 32-bit program folder.
        self.assertEqual(msiexec("/i", windows_name(FIRST.msi("x86"))), 0)
        self.assert_installed(FIRST, "x86")

        self.assertEqual(msiexec("/x", windows_name(SECOND.msi("x64"))), 0)
        self.assertEqual(msiexec("/x", windows_name(FIRST.msi("x86"))), 0)
        for arch in ("x64", "x86"):
            self.assertFalse(os.path.exists(installed_folder(arch)))
        self.assertEqual(shortcuts(), [])
        remaining = registry_export(self.folder)
        for trace in ["TW-ReportDef-Saver"] + [
                code for release in (FIRST, SECOND) for arch in ("x64", "x86")
                for raw in (release.product_code(arch), UPGRADE_CODES[arch])
                for code in (raw, packed(raw))]:
            self.assertEqual([line for line in remaining.splitlines()
                              if trace.lower() in line.lower()], [], trace)
        self.assertEqual(installer_cache(), cached_before,
                         "the installer's copy of the package is gone")

    @staticmethod
    def read_log(path):
        with open(path, "rb") as file:
            data = file.read()
        if data[:2] == b"\xff\xfe":
            return data.decode("utf-16")
        return data.decode("cp1252", "replace")

    def check_program_runs_from_the_folder(self):
        """The installed program compares the installed sample; the companion started
        from the folder with a blank in its name hands the program every argument as it
        was, a tab inside a quoted argument too, and returns its exit code."""
        folder = windows_folder("x64")
        layout = folder + r"\Beispiele\sample-table-layout.reg"
        self.assertEqual(run("regedit", "/S", layout).returncode, 0)
        sample = folder + r"\Beispiele\sample-table.twr"
        other = os.path.join(self.folder, "anderes Layout.twr")
        with open(os.path.join(installed_folder("x64"), "Beispiele", "sample-table.twr"),
                  "rb") as file, open(other, "wb") as copy:
            copy.write(file.read().replace(b'"Arial"', b'"Courier New"', 1))
        cases = [
            (["/compare", sample, "/type", "Tabelle", "/q"], 0),
            (["/compare", windows_name(other), "/type", "Tabelle", "/q"], 3),
            (["/compare", sample, "/type", "Tab\telle mit Tab"], 2),
            (["/compare", windows_name(os.path.join(self.folder, "fehlt\tnicht da.twr"))], 1),
            (["/save", "", "/type", "Tabelle"], 0),
        ]
        for arguments, exit_code in cases:
            with self.subTest(arguments=arguments):
                direct = self.program("TW-ReportDef-Saver.exe", *arguments)
                companion = self.program("TW-ReportDef-Saver.com", *arguments)
                self.assertEqual(direct.returncode, exit_code, direct.stderr)
                self.assertEqual((companion.returncode, companion.stdout, companion.stderr),
                                 (direct.returncode, direct.stdout, direct.stderr))
        self.assertIn(b'"Tab\telle mit Tab"',
                      self.program("TW-ReportDef-Saver.com", *cases[2][0]).stderr[:200])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
