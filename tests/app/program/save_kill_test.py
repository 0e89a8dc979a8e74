#!/usr/bin/env python3
"""Saves killed half-way, as a crash, a kill or a power loss stops them.

The program saves a large layout (38 captions of 100 KB, 3.8 MB, the table report's)
onto a target that holds another one (the list report's, which keeps no layout: 38
lines of defaults), and is killed (SIGKILL, by its process id) at 20 moments spread over
the save: from the moment its temporary file appears to the moment it would have ended.
Afterwards the target must be the old file or the new one, byte for byte, and the next
save (of the list report) must succeed and leave no temporary file beside the target.

Runs inside `wine-run.sh --linux`, which provides the prefix, the screen and a
wineserver that stays up between the program's runs.

Usage: save_kill_test.py PROGRAM
"""
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from wine_program import SETTINGS, WINE, windows_name

PROGRAM = sys.argv[1]
KILLS = 20
CAPTION_BYTES = 100_000


def large_layout():
    """A layout of 38 entries whose captions are 100 KB each."""
    return b"".join(
        b'"%d","Key%d","1","0","%s","%d","Arial","8"\r\n'
        % (slot, slot, b"T" * CAPTION_BYTES, slot)
        for slot in range(38))


def program(*arguments):
    return subprocess.run([WINE, PROGRAM, *arguments], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=120)


def temporary_files(folder):
    return sorted(name for name in os.listdir(folder) if name.endswith(".tmp"))


class SaveKillTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tw-kill-")
        self.target = os.path.join(self.folder, "target.twr")
        subprocess.run([WINE, "reg", "add", SETTINGS + "\\Table\\Properties", "/f"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                       timeout=120)
        source = os.path.join(self.folder, "table.source")
        with open(source, "wb") as out:
            out.write(large_layout())
        loaded = program("/load", windows_name(source), "/type", "Table", "/q")
        self.assertEqual(loaded.returncode, 0, loaded.stdout)
        os.remove(source)

    def tearDown(self):
        for name in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, name))
        os.rmdir(self.folder)

    def save(self, report_type):
        saved = program("/save", windows_name(self.target), "/type", report_type, "/q")
        self.assertEqual(saved.returncode, 0, saved.stdout)

    def start_table_save(self):
        """Starts a save of the table report onto the target and waits for its temporary
        file; returns the process and the moment the file appeared."""
        process = subprocess.Popen([WINE, PROGRAM, "/save", windows_name(self.target),
                                    "/type", "Table", "/q"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while not temporary_files(self.folder):
            self.assertIsNone(process.poll(), "the save ended before its temporary file showed")
            self.assertLess(time.monotonic(), deadline, "no temporary file appeared")
            time.sleep(0.001)
        return process, time.monotonic()

    def test_a_killed_save_leaves_the_old_or_the_new_file_and_the_next_save_cleans_up(self):
        self.save("Table")
        with open(self.target, "rb") as saved:
            new = saved.read()
        self.save("List")
        with open(self.target, "rb") as saved:
            old = saved.read()
        self.assertNotEqual(old, new)
        self.assertGreater(len(new), 3_800_000)

        # How long a save takes from its temporary file to its end.
        process, appeared = self.start_table_save()
        process.wait(timeout=120)
        span = time.monotonic() - appeared
        self.save("List")

        outcomes = {"old": 0, "new": 0, "left a temporary file": 0}
        for kill in range(KILLS):
            process, appeared = self.start_table_save()
            time.sleep(max(0.0, appeared + span * (kill + 0.5) / KILLS - time.monotonic()))
            os.kill(process.pid, signal.SIGKILL)
            process.wait(timeout=60)
            with open(self.target, "rb") as target:
                found = target.read()
            self.assertIn(found, (old, new), "kill %d: the target is neither file" % kill)
            outcomes["old" if found == old else "new"] += 1
            outcomes["left a temporary file"] += 1 if temporary_files(self.folder) else 0

            self.save("List")
            with open(self.target, "rb") as target:
                self.assertEqual(target.read(), old)
            self.assertEqual(temporary_files(self.folder), [], "kill %d" % kill)
        print("save of %.0f ms killed %d times: %s" % (span * 1000, KILLS, outcomes))
        self.assertGreater(outcomes["left a temporary file"], 0,
                           "no kill came while the save was under way")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
