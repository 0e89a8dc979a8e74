#!/usr/bin/env python3
"""A load killed half-way, as a logoff or the Task Manager stops it.

The table report holds a layout of 38 entries; the program loads 10,000 other entries
over it and is killed (SIGKILL, by its process id) half-way through its writes: after its
undo record appeared, with some of the new keys in the registry. The next start of the
program (here a /save) puts the killed load back before anything else, says so on
standard error, and saves the old layout, byte for byte; the record is gone.

The records lie in the local application-data folder, which is the computer's own: a
roaming folder may be redirected to a server and shared by the user's sessions on other
computers, each with a registry of its own. A second prefix, whose roaming folder is the
same as this one's, stands for another computer: its start, while a load here is
stopped half-way, touches nothing of it, and the load then finishes.

Runs inside `wine-run.sh --linux`, which provides the prefix, the screen and a
wineserver that stays up between the program's runs.

Usage: load_kill_test.py PROGRAM WINE_RUN
(WINE_RUN: cmake/wine-run.sh, which runs a program in a prefix of its own)
"""
import glob
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from wine_program import SETTINGS, WINE, windows_name

PROGRAM = sys.argv[1]
WINE_RUN = sys.argv[2]
ENTRIES = 10_000


def layout(count, prefix):
    return b"".join(
        b'"%d","%s%d","1","0","Spalte %d","%d","Arial","8"\r\n' % (slot, prefix, slot, slot, slot % 30)
        for slot in range(count))


class LoadKillTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tw-load-kill-")
        # Wine sets LOCALAPPDATA from the prefix's profile: the records lie in the prefix.
        local = [path for path in glob.glob(os.path.join(
            os.environ["WINEPREFIX"], "drive_c", "users", "*", "AppData", "Local"))
            if os.sep + "Public" + os.sep not in path]
        self.assertEqual(len(local), 1, local)
        self.records = os.path.join(local[0], "TW-ReportDef-Saver", "Sicherungen")
        for report in ("Table", "List"):
            subprocess.run([WINE, "reg", "add", SETTINGS + "\\" + report + "\\Properties", "/f"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                           timeout=120)
        self.old = self.write("old.twr", layout(38, b"Alt"))
        self.big = self.write("big.twr", layout(ENTRIES, b"Feld"))

    def tearDown(self):
        for name in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, name))
        os.rmdir(self.folder)

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def program(self, *arguments):
        return subprocess.run([WINE, PROGRAM, *arguments], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=300)

    def record_names(self):
        if not os.path.isdir(self.records):
            return []
        return sorted(name for name in os.listdir(self.records) if name.endswith(".twu"))

    def key_exists(self, key):
        return subprocess.run([WINE, "reg", "query", SETTINGS + "\\Table\\" + key],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=120).returncode == 0

    def wait_until_stopped(self, pid):
        """A stop reaches the process when it next leaves the kernel: until then it may
        still write."""
        deadline = time.monotonic() + 30
        while True:
            with open("/proc/%d/stat" % pid) as stat:
                if stat.read().rsplit(")", 1)[1].split()[0] in ("T", "t"):
                    return
            self.assertLess(time.monotonic(), deadline, "the load did not stop")
            time.sleep(0.005)

    def start_load(self, report_type):
        """Starts the load of the 10,000 entries and waits for its record; returns the
        process, the moment the record appeared and the records there were before."""
        before = self.record_names()
        process = subprocess.Popen([WINE, PROGRAM, "/load", windows_name(self.big), "/type",
                                    report_type, "/q"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 240
        while self.record_names() == before:
            self.assertIsNone(process.poll(), "the load ended before its record showed")
            self.assertLess(time.monotonic(), deadline, "no record appeared")
            time.sleep(0.005)
        return process, time.monotonic(), before

    def test_a_killed_load_is_put_back_by_the_next_start(self):
        loaded = self.program("/load", windows_name(self.old), "/type", "Table", "/q")
        self.assertEqual(loaded.returncode, 0, loaded.stderr)
        saved = self.program("/save", windows_name(os.path.join(self.folder, "before.twr")),
                             "/type", "Table", "/q")
        self.assertEqual(saved.returncode, 0, saved.stderr)
        with open(os.path.join(self.folder, "before.twr"), "rb") as before:
            old_layout = before.read()

        # How long the writes take, from the record to the end: the same load into the
        # list report, whole.
        process, appeared, _ = self.start_load("List")
        self.assertEqual(process.wait(timeout=300), 0)
        span = time.monotonic() - appeared

        for attempt in range(5):
            process, appeared, before = self.start_load("Table")
            time.sleep(max(0.0, appeared + span * (attempt + 1) / 8 - time.monotonic()))
            os.kill(process.pid, signal.SIGKILL)
            process.wait(timeout=60)
            record = [name for name in self.record_names() if name not in before]
            self.assertEqual(len(record), 1)
            with open(os.path.join(self.records, record[0]), "rb") as kept:
                open_record = b"\r\nStand offen     \r\n" in kept.read()
            if open_record and self.key_exists("Feld0"):
                break  # killed half-way: the record open, some of the writes made
            self.assertTrue(open_record, "the load ended before the kill; make it longer")
        else:
            self.fail("no kill came after the first write")

        started = self.program("/save", windows_name(os.path.join(self.folder, "after.twr")),
                               "/type", "Table", "/q")
        self.assertEqual(started.returncode, 0, started.stderr)
        self.assertEqual(started.stderr.decode("cp1252"),
                         'Abgebrochenes Laden von "%s" zur\u00fcckgenommen: Report-Typ Tabelle '
                         "ist wie vorher.\r\n" % windows_name(self.big))
        with open(os.path.join(self.folder, "after.twr"), "rb") as after:
            self.assertEqual(after.read(), old_layout)
        self.assertFalse(self.key_exists("Feld0"), "a key of the killed load is left")
        self.assertEqual(self.record_names(), before)
        print("load of %d entries: writes took %.1f s; killed after %d attempt(s)"
              % (ENTRIES, span, attempt + 1))

    def test_a_start_on_another_computer_never_touches_a_running_load(self):
        # One roaming folder for both "computers", as a redirected %APPDATA% is.
        shared = tempfile.mkdtemp(prefix="tw-roaming-")
        os.environ["APPDATA"] = windows_name(shared)
        try:
            process, _, before = self.start_load("Table")
            os.kill(process.pid, signal.SIGSTOP)  # half-way, still running
            self.wait_until_stopped(process.pid)
            try:
                record = [name for name in self.record_names() if name not in before]
                self.assertEqual(len(record), 1)
                with open(os.path.join(self.records, record[0]), "rb") as kept:
                    held = kept.read()
                # The other computer: a prefix of its own, the same roaming folder.
                other = subprocess.run(
                    [WINE_RUN, PROGRAM, "/save", windows_name(os.path.join(self.folder, "b.twr")),
                     "/type", "Table"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                    timeout=300)
                told = other.stdout.decode("cp1252")
                self.assertEqual(other.returncode, 0, told)
                self.assertNotIn("Abgebrochen", told)
                with open(os.path.join(self.records, record[0]), "rb") as kept:
                    self.assertEqual(kept.read(), held, "the running load's record was touched")
                self.assertEqual(os.listdir(shared), [], "something went to the roaming folder")
            finally:
                os.kill(process.pid, signal.SIGCONT)
            self.assertEqual(process.wait(timeout=300), 0)
            with open(os.path.join(self.records, record[0]), "rb") as kept:
                self.assertIn(b"\r\nStand fertig    \r\n", kept.read())
            self.assertTrue(self.key_exists("Feld%d" % (ENTRIES - 1)), "the load did not finish")
        finally:
            del os.environ["APPDATA"]
            for root, folders, files in os.walk(shared, topdown=False):
                for name in files:
                    os.remove(os.path.join(root, name))
                for name in folders:
                    os.rmdir(os.path.join(root, name))
            os.rmdir(shared)


if __name__ == "__main__":
    # Behind the program and wine-run.sh: the cases to run (all where none is named).
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
