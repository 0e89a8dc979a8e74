"""The guide's pictures never go stale: scripts/guide-pictures.sh takes them again from
the program of this build, and each is held against its committed copy in docs/.

    picture_test.py BUILD_DIR

Two pictures match when no pixel differs by more than FUZZ of the colour range
(ImageMagick's `compare -metric AE -fuzz`: the count of pixels that differ by more, which
must be 0). On this machine a picture comes out byte for byte the same every time; the
tolerance is for another machine's X server or font rasteriser, which may round a shade
of a gradient or of a glyph's edge a little differently. It is a tolerance in shade, not
in a count of pixels, since the smallest change that matters is that small: the full
stop of "Datei nicht gefunden." is two pixels. The pictures taken stay in
BUILD_DIR/tests/guide/pictures for a look.
"""

import pathlib
import shutil
import struct
import subprocess
import sys
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
FUZZ = "10%"
# Chunks that may carry a time: tIME itself, and the texts ImageMagick writes dates into.
TIME_CHUNKS = {b"tIME", b"tEXt", b"zTXt", b"iTXt", b"eXIf"}


def chunks(path):
    data = path.read_bytes()
    names, offset = [], 8
    while offset < len(data):
        length, name = struct.unpack(">I4s", data[offset:offset + 8])
        names.append(name)
        offset += 12 + length
    return names


def size(path):
    return struct.unpack(">II", path.read_bytes()[16:24])


def differing_pixels(made, committed):
    run = subprocess.run(["compare", "-metric", "AE", "-fuzz", FUZZ, str(made), str(committed),
                          "null:"], capture_output=True, text=True)
    if run.returncode not in (0, 1):
        raise AssertionError(f"compare failed: {run.stderr}")
    return float(run.stderr.split()[0])


class PictureTest(unittest.TestCase):
    build = None

    @classmethod
    def setUpClass(cls):
        cls.made = cls.build / "tests" / "guide" / "pictures"
        shutil.rmtree(cls.made, ignore_errors=True)
        subprocess.run([str(ROOT / "scripts" / "guide-pictures.sh"), str(cls.build),
                        str(cls.made)], check=True, stdout=subprocess.DEVNULL)
        cls.committed = sorted((ROOT / "docs").glob("*.png"))

    def test_the_script_makes_every_committed_picture_and_no_other(self):
        self.assertTrue(self.committed)
        self.assertEqual([p.name for p in sorted(self.made.glob("*.png"))],
                         [p.name for p in self.committed])

    def test_committed_pictures_carry_no_time(self):
        for picture in self.committed:
            with self.subTest(picture.name):
                self.assertEqual(set(chunks(picture)) & TIME_CHUNKS, set())

    def test_each_picture_is_as_committed(self):
        for committed in self.committed:
            made = self.made / committed.name
            with self.subTest(committed.name):
                self.assertTrue(made.exists())
                self.assertEqual(size(made), size(committed))
                pixels = differing_pixels(made, committed)
                self.assertEqual(
                    pixels, 0,
                    f"{made} differs from docs/{committed.name} in {pixels:.0f} pixels; "
                    "if the program's look changed on purpose, scripts/guide-pictures.sh "
                    "takes the pictures again")


if __name__ == "__main__":
    PictureTest.build = pathlib.Path(sys.argv.pop(1)).resolve()
    unittest.main()
