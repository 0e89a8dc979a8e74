#!/usr/bin/env python3
"""The guide's logon script, run as the guide prints it, under Wine's cmd.

The script is taken from docs/Anleitung.md (the first bat block of "Ein Standard-Layout
an alle verteilen"), its server paths pointed at the program and at a folder of three
templates, and run three times as three logons of one user would run it:

1. the first run loads all three report types, each from its template;
2. the second changes nothing (not a value, not a backup) and says so in the log;
3. a change the user makes after that survives the third run.

Runs inside `wine-run.sh --linux`, which provides the prefix, the screen and a
wineserver that stays up between the runs.

Usage: logon_script_test.py PROGRAM GUIDE EXAMPLES
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

from wine_program import SETTINGS, WINE, windows_name

PROGRAM, GUIDE, EXAMPLES = sys.argv[1:4]
TYPES = [("Tabelle", "Table", "tabelle.twr"), ("Liste", "List", "liste.twr"),
         ("Einzel-Comic", "Comic", "einzel-comic.twr")]


def guide_script():
    """The script as the guide prints it."""
    with open(GUIDE, encoding="utf-8") as guide:
        text = guide.read()
    section = text[text.index("### Ein Standard-Layout an alle verteilen"):]
    return re.search(r"```bat\n(.*?)```", section, re.S).group(1)


def run(*command):
    """Runs a Wine program to its end; its output through files, not pipes: the services
    that the first program of a prefix starts inherit its handles and would keep a pipe
    open long after it has ended."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        result = subprocess.run([WINE, *command], stdin=subprocess.DEVNULL, stdout=out,
                                stderr=err, timeout=300)
        out.seek(0)
        err.seek(0)
        result.stdout, result.stderr = out.read(), err.read()
    return result


def settings_tree(folder):
    """The host's settings as regedit exports them (UTF-16), and the backups' folder."""
    exported = os.path.join(folder, "settings.reg")
    run("regedit", "/E", windows_name(exported), SETTINGS.replace("HKCU", "HKEY_CURRENT_USER"))
    with open(exported, "rb") as export:
        return export.read()


class LogonScriptTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tw-logon-")
        self.appdata = os.path.join(self.folder, "appdata")
        os.mkdir(self.appdata)
        os.environ["LOCALAPPDATA"] = windows_name(self.appdata)  # the backups go here
        os.environ["WINEDEBUG"] = "-all"
        # Three templates, each another layout: the sample, with other fonts.
        with open(os.path.join(EXAMPLES, "sample-table.twr"), "rb") as sample:
            table = sample.read()
        for number, (_, _, name) in enumerate(TYPES):
            with open(os.path.join(self.folder, name), "wb") as template:
                template.write(table.replace(b'"Arial"', b'"Font%d"' % number))
        self.script = guide_script()
        if "/create" not in self.script:
            # Without /create the user must have set each report up in Tarnwell once.
            for _, segment, _ in TYPES:
                run("reg", "add", SETTINGS + "\\" + segment + "\\Properties", "/f")
        self.log = os.path.join(self.folder, "tw-layouts.txt")
        script = (self.script
                  .replace(r"\\server\tools\TW-ReportDef-Saver.exe", windows_name(PROGRAM))
                  .replace(r"\\server\vorlagen", windows_name(self.folder))
                  .replace(r"\\server\protokolle\tw-layouts.txt", windows_name(self.log)))
        self.assertNotIn(r"\\server", script)
        self.batch = os.path.join(self.folder, "anmeldung.bat")
        with open(self.batch, "wb") as batch:
            batch.write(script.replace("\n", "\r\n").encode("cp1252"))

    def logon(self):
        result = run("cmd", "/c", windows_name(self.batch))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return result

    def log_lines(self):
        with open(self.log, "rb") as log:
            return [line.decode("cp1252").split("\t") for line in log.read().split(b"\r\n")[:-1]]

    def compare(self, option, name):
        return run(PROGRAM, "/compare", windows_name(os.path.join(self.folder, name)),
                   "/type", option, "/q").returncode

    def test_each_template_once_then_the_users_change_stays(self):
        self.logon()
        for option, _, name in TYPES:
            self.assertEqual(self.compare(option, name), 0, option + " holds its template")
        first = self.log_lines()
        self.assertEqual([(line[3], line[4], line[6]) for line in first],
                         [("/load", option, "0") for option, _, _ in TYPES])
        backups = sorted(os.listdir(self.appdata))
        tree = settings_tree(self.folder)

        self.logon()
        self.assertEqual(settings_tree(self.folder), tree, "the second logon changed nothing")
        self.assertEqual(sorted(os.listdir(self.appdata)), backups, "nor took a backup")
        second = self.log_lines()[len(first):]
        self.assertEqual(len(second), 3)
        for line in second:
            self.assertEqual(line[6], "0")
            self.assertIn("schon angewendet", line[8])

        # The user sets the table's first column to another entry.
        run("reg", "add", SETTINGS + r"\Table\Properties", "/v", "0", "/d", "Eigenes-1", "/f")
        self.logon()
        query = run("reg", "query", SETTINGS + r"\Table\Properties", "/v", "0")
        self.assertIn(b"Eigenes-1", query.stdout)
        self.assertEqual(self.compare("Tabelle", "tabelle.twr"), 3)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
