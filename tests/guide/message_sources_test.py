#!/usr/bin/env python3
"""No text for the user outside the catalogues of messages.

Every text that the program shows comes from its room's <room>_messages.h, so that the
guide's message tables (held to the catalogues by guide_messages_test) list them all.
This test reads the sources of app/ and transfer/ and fails on a string literal that
looks like a text for a person, a letter and a blank or a letter beyond ASCII, outside
a catalogue. What is no message is named below: the file format of the undo records,
the window's control captions and fonts, the host's registry paths, the browse dialog's
filter, the joint of a list of type names, and texts of programming errors."""
import pathlib
import re
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]

# Whole files whose texts are no messages.
NOT_MESSAGES_FILES = {
    "transfer/operations/undo_record.cpp",  # the undo record's own format
    "app/window/form_layout.h",  # the window's controls, as the host's form has them
    "app/window/form_fonts.cpp",  # the fonts the window falls back on
    "transfer/registry/report_settings.h",  # the host's keys and its default font
}
# Single literals that are no messages.
NOT_MESSAGES_TEXTS = {
    "TW Report-Description (*.twr)|*.twr",  # the browse dialog's filter
    " und ",  # the joint of a list of report types in a status text
    "no such control",  # a programming error, never shown
}

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def is_text_for_a_person(text):
    """A letter and a blank, or a letter beyond ASCII (ä, ö, ü, ß...)."""
    return bool(re.search(r"[\u00c0-\uffff]", text) or
                (re.search(r"[A-Za-z]", text) and " " in text))


CHARACTER = re.compile(r"'(?:[^'\\\n]|\\.)'")


def code_of(line):
    """The line without its // comment (a "//" inside a string literal stays) and without
    its character literals (a '"' opens no string)."""
    line = CHARACTER.sub("' '", line)
    in_string = False
    i = 0
    while i < len(line):
        c = line[i]
        if in_string:
            if c == "\\":
                i += 1
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
        elif line.startswith("//", i):
            return line[:i]
        i += 1
    return line


def inline_texts(files):
    found = []
    for path in files:
        relative = path.relative_to(ROOT).as_posix() if ROOT in path.parents else path.name
        if path.name.endswith("_messages.h") or relative in NOT_MESSAGES_FILES:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if line.lstrip().startswith("#include"):
                continue
            for literal in LITERAL.finditer(code_of(line)):
                text = literal.group(1)
                if text not in NOT_MESSAGES_TEXTS and is_text_for_a_person(text):
                    found.append(f'{relative}:{number}: "{text}"')
    return found


def sources():
    for room in ("app", "transfer"):
        for pattern in ("*.cpp", "*.h"):
            yield from sorted((ROOT / room).rglob(pattern))


class MessageSourcesTest(unittest.TestCase):
    def test_no_text_for_the_user_outside_a_catalogue(self):
        found = inline_texts(sources())
        self.assertEqual(found, [], "texts for the user outside a catalogue "
                         "(move each into its room's <room>_messages.h):\n" + "\n".join(found))

    def test_sees_a_message_written_in_place(self):
        with tempfile.TemporaryDirectory() as folder:
            sample = pathlib.Path(folder) / "sample.cpp"
            sample.write_text('throw Exception("Datei fehlt");  // "a comment"\n'
                              'Append("\\r\\n"); Open("Größe"); Call("GetDpiForWindow");\n'
                              'int i; // "im Kommentar"\n', encoding="utf-8")
            self.assertEqual([line.split(": ", 1)[1] for line in inline_texts([sample])],
                             ['"Datei fehlt"', '"Größe"'])


if __name__ == "__main__":
    sys.exit(unittest.main())
