"""The 32-bit probe of scripts/runs-32-bit.sh, which decides whether the install adds
32-bit Wine. A malformed probe gets "Exec format error" from every kernel, so it would
pass for a kernel without 32-bit support and leave 32-bit Wine out where it runs; and a
machine that runs no 32-bit code cannot tell a malformed probe from a good one by
running it. So its bytes are read here as the kernel's ELF loader reads them, and by
readelf, on every machine; and the script's answer must be one of its two."""

import pathlib
import struct
import subprocess
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "runs-32-bit.sh"
EXIT_CODE = 32  # the script's "yes"

ELF_HEADER = struct.Struct("<16sHHIIIIIHHHHHH")
PROGRAM_HEADER = struct.Struct("<IIIIIIII")
PT_LOAD, PF_X, PF_R = 1, 1, 4


def probe_bytes():
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "probe32"
        subprocess.run([SCRIPT, "--write", path], check=True)
        return path.read_bytes()


class ProbeFileTest(unittest.TestCase):
    def setUp(self):
        self.data = probe_bytes()
        (self.ident, self.type, self.machine, self.version, self.entry, self.phoff,
         self.shoff, self.flags, self.ehsize, self.phentsize, self.phnum, self.shentsize,
         self.shnum, self.shstrndx) = ELF_HEADER.unpack_from(self.data)
        (self.p_type, self.p_offset, self.p_vaddr, self.p_paddr, self.p_filesz,
         self.p_memsz, self.p_flags, self.p_align) = PROGRAM_HEADER.unpack_from(
             self.data, self.phoff)

    def test_header_names_a_32_bit_i386_executable(self):
        for field, found, expected in [
            ("magic", self.ident[:4], b"\x7fELF"),
            ("class (32-bit)", self.ident[4], 1),
            ("data (little-endian)", self.ident[5], 1),
            ("ident version", self.ident[6], 1),
            ("OS ABI (System V)", self.ident[7], 0),
            ("padding", self.ident[8:], bytes(8)),
            ("type (executable)", self.type, 2),
            ("machine (386)", self.machine, 3),
            ("version", self.version, 1),
            ("header size", self.ehsize, ELF_HEADER.size),
            ("program header size", self.phentsize, PROGRAM_HEADER.size),
            ("program headers", self.phnum, 1),
            ("section headers", (self.shoff, self.shnum, self.shstrndx), (0, 0, 0)),
        ]:
            with self.subTest(field):
                self.assertEqual(found, expected)

    def test_one_segment_maps_the_whole_file_with_the_entry_in_its_code(self):
        self.assertEqual(len(self.data), 96)
        self.assertEqual(self.phoff, ELF_HEADER.size)
        self.assertEqual(self.p_type, PT_LOAD)
        self.assertEqual((self.p_offset, self.p_filesz, self.p_memsz), (0, 96, 96))
        self.assertEqual(self.p_flags, PF_R | PF_X)
        self.assertEqual(self.p_vaddr, self.p_paddr)
        # The kernel maps whole pages: file offset and address must agree within one.
        self.assertEqual(self.p_align, 0x1000)
        self.assertEqual(self.p_vaddr % self.p_align, self.p_offset % self.p_align)
        code_start = self.p_vaddr + self.phoff + PROGRAM_HEADER.size
        self.assertEqual(self.entry, code_start, "the code follows the headers")

    def test_code_exits_through_the_32_bit_system_call(self):
        code = self.data[self.entry - self.p_vaddr:]
        self.assertEqual(code[0], 0xBB, "mov ebx, imm32")
        self.assertEqual(struct.unpack_from("<I", code, 1)[0], EXIT_CODE)
        self.assertEqual(code[5:10], b"\xb8\x01\x00\x00\x00", "mov eax, 1 (exit)")
        self.assertEqual(code[10:], b"\xcd\x80", "int 0x80, and nothing after it")

    def test_readelf_reads_it_without_a_complaint(self):
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / "probe32"
            path.write_bytes(self.data)
            readelf = subprocess.run(["readelf", "-h", "-l", "-W", path],
                                     capture_output=True, text=True, env={"LC_ALL": "C"})
        self.assertEqual((readelf.returncode, readelf.stderr), (0, ""))
        for expected in ["ELF32", "EXEC (Executable file)", "Intel 80386",
                         "Entry point address:               0x8048054",
                         "LOAD           0x000000 0x08048000 0x08048000 0x00060 0x00060 R E 0x1000"]:
            with self.subTest(expected):
                self.assertIn(expected, readelf.stdout)


class ProbeAnswerTest(unittest.TestCase):
    def test_answer_says_what_its_status_says(self):
        # 2 (could not tell) only where the temporary folder runs no programs.
        run = subprocess.run([SCRIPT], capture_output=True, text=True)
        self.assertIn(run.returncode, (0, 1), run.stdout)
        if run.returncode == 0:
            self.assertEqual(run.stdout, "yes\n")
        else:
            self.assertEqual(run.stdout,
                             "this kernel runs no 32-bit programs (Exec format error)\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
