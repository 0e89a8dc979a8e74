#!/usr/bin/env python3
"""The guide's logon script, run as the guide prints it, under Wine's cmd.

The script is taken from docs/Anleitung.md (the first bat block of "Ein Standard-Layout
an alle verteilen"), its server paths pointed at a folder of three templates and at a
log, the program placed where the package installs it (C:\\Program Files\\...), and run
three times as three logons of one user would run it:

1. the first run loads all three report types, each from its template;
2. the second changes nothing (not a value, not a backup) and says so in the log;
3. a change the user makes after that survives the third run.

And once with the program missing, as where its share is down: the script writes a line
of its own for each report type and returns error level 1.

Runs inside `wine-run.sh --linux`, which provides the prefix, the screen and a
wineserver that stays up between the runs.

Usage: logon_script_test.py PROGRAM GUIDE EXAMPLES
"""
import os
import re
import shutil
import sys
import tempfile
import unittest

from wine_program import SETTINGS, run, windows_name

PROGRAM, GUIDE, EXAMPLES = sys.argv[1:4]
TYPES = [("Tabelle", "Table", "tabelle.twr"), ("Liste", "List", "liste.twr"),
         ("Einzel-Comic", "Comic", "einzel-comic.twr")]


def guide_script():
    """The script as the guide prints it."""
    with open(GUIDE, encoding="utf-8") as guide:
        text = guide.read()
    section = text[text.index("### Ein Standard-Layout an alle verteilen"):]
    return re.search(r"```bat\n(.*?)```", section, re.S).group(1)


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
        self.batch = os.path.join(self.folder, "anmeldung.bat")
        self.write_batch(PROGRAM)

    def write_batch(self, program):
        script = (self.script
                  .replace(r"\\server\vorlagen", windows_name(self.folder))
                  .replace(r"\\server\protokolle\tw-layouts.txt", windows_name(self.log)))
        self.assertNotIn(r"\\server", script)
        # The script starts the program where the guide's package installs it, in a
        # folder with a blank in its name; without it there, the start fails.
        installed = os.path.join(os.environ["WINEPREFIX"], "drive_c", "Program Files",
                                 "TW-ReportDef-Saver")
        os.makedirs(installed, exist_ok=True)
        if program:
            shutil.copy(program, os.path.join(installed, "TW-ReportDef-Saver.exe"))
        elif os.path.exists(os.path.join(installed, "TW-ReportDef-Saver.exe")):
            os.remove(os.path.join(installed, "TW-ReportDef-Saver.exe"))
        with open(self.batch, "wb") as batch:
            batch.write(script.replace("\n", "\r\n").encode("cp1252"))

    def logon(self, errorlevel=0):
        result = run("cmd", "/c", windows_name(self.batch))
        self.assertEqual(result.returncode, errorlevel, result.stdout + result.stderr)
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

    def test_a_program_that_does_not_start_is_logged_and_the_script_fails(self):
        missing = r"C:\Program Files\TW-ReportDef-Saver\TW-ReportDef-Saver.exe"
        self.write_batch(None)
        self.logon(errorlevel=1)
        lines = self.log_lines()
        self.assertEqual(len(lines), len(TYPES), lines)
        for line, (option, _, name) in zip(lines, TYPES):
            self.assertEqual(len(line), 9, line)
            self.assertTrue(line[0].strip(), "the time")
            self.assertTrue(line[1] and line[2], "computer and user")
            self.assertEqual(line[3:6], ["/load", option, windows_name(
                os.path.join(self.folder, name))])
            code = int(line[6])
            self.assertFalse(0 <= code <= 2, "an error level the program never has: %d" % code)
            self.assertEqual(line[7], "")
            self.assertEqual(line[8], "Programm nicht gestartet: " + missing)

        # The program back: the same script loads, and returns 0 again.
        self.write_batch(PROGRAM)
        self.logon()
        self.assertEqual([line[6] for line in self.log_lines()[len(TYPES):]], ["0"] * len(TYPES))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
