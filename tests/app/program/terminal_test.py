#!/usr/bin/env python3
"""The program on a real pseudo-terminal, as when it is started from a shell.

Wine makes a terminal into a console for the program. The window must not use it
(an empty file name would wait for input typed into a terminal the user may not see);
the command line must (its lines and messages appear there). The terminal's input
stays open and nobody types: whatever reads it waits until this script gives up.

Usage: terminal_test.py WINE_RUN STREAMS_TEST PROGRAM
  STREAMS_TEST: the test program that holds StandardStreamsTest
"""
import concurrent.futures
import fcntl
import os
import re
import select
import signal
import subprocess
import sys
import termios
import time
import unittest

WINE_RUN, STREAMS_TEST, PROGRAM = sys.argv[1:4]
TIME_LIMIT = 120  # seconds for one run on the terminal
ENTRY_LINE = re.compile(r'^"\d+","', re.MULTILINE)


def on_terminal(*command):
    """Runs a command with a new pseudo-terminal as its standard streams and its
    controlling terminal. Returns its exit code and what it showed, as text."""
    master, slave = os.openpty()

    def take_terminal():
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave,
                               start_new_session=True, preexec_fn=take_terminal)
    os.close(slave)
    shown = b""
    deadline = time.monotonic() + TIME_LIMIT
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.5)
        if not ready:
            if process.poll() is not None:
                break
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: every writer of the terminal has gone
            break
        if not chunk:
            break
        shown += chunk
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
    code = process.wait(timeout=30)
    os.close(master)
    return code, screen_text(shown)


def screen_text(raw):
    """The text a terminal shows for Wine's console output: moves to the right become
    blanks, other control sequences go."""
    text = raw.decode("utf-8", "replace")
    text = re.sub(r"\x1b\[(\d*)C", lambda m: " " * int(m.group(1) or 1), text)
    text = re.sub(r"\x1b\][^\x07]*\x07", "", text)
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", text)
    return text.replace("\r", "")


# Each run waits mostly for Wine to start in a prefix of its own: the three run side by
# side, and the cases then read what each showed.
RUNS = {
    "window": (WINE_RUN, STREAMS_TEST, "--gtest_filter=StandardStreamsTest.AConsoleCounts*"),
    "save": (WINE_RUN, PROGRAM, "/save", "", "/type", "Liste"),
    "failure": (WINE_RUN, PROGRAM, "/load", "Z:\\fehlt\\layout.twr"),
}


class TerminalTest(unittest.TestCase):
    shown = {}

    @classmethod
    def setUpClass(cls):
        with concurrent.futures.ThreadPoolExecutor(len(RUNS)) as pool:
            runs = {name: pool.submit(on_terminal, *command) for name, command in RUNS.items()}
        cls.shown = {name: run.result() for name, run in runs.items()}

    def test_window_treats_the_terminal_as_no_standard_stream(self):
        code, shown = self.shown["window"]
        print(shown)
        self.assertEqual(code, 0)
        self.assertIn("(on a terminal)", shown)
        self.assertIsNone(ENTRY_LINE.search(shown), "the save wrote to the terminal")

    def test_command_line_writes_lines_and_messages_to_the_terminal(self):
        code, shown = self.shown["save"]
        self.assertEqual(code, 0, shown)
        self.assertEqual(len(ENTRY_LINE.findall(shown)), 38, shown)
        self.assertIn('"37","","","0","","2","Comic Sans MS","10"', shown)
        self.assertIn("Gespeichert: Report-Typ Liste -> Standardausgabe, 38 Zeilen.", shown)

    def test_command_line_failure_shows_its_umlauts_on_the_terminal(self):
        code, shown = self.shown["failure"]
        self.assertEqual(code, 1, shown)
        self.assertIn("Ungültiger Dateiname.", shown)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
