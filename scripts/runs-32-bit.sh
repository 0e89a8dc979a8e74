#!/usr/bin/env bash
# Whether this machine runs 32-bit x86 programs at all: prints "yes", or why not.
# Exit status 0: they run; 1: the kernel refuses them; 2: the probe could not tell.
# `runs-32-bit.sh --write FILE` only writes the probe into FILE (for its test).
#
# Some 64-bit kernels are built without 32-bit support and answer any 32-bit program
# with "Exec format error", even where 32-bit Wine installed cleanly. The probe is a
# 96-byte i386 program that this script writes itself: one ELF header, one loadable
# segment (the whole file, read and execute) and three instructions that end the
# process through the 32-bit system call with the exit code 32. It has to be well
# formed, since a malformed program gets "Exec format error" on every kernel.
set -u

# Little-endian, loaded at 0x08048000 (the i386 convention); the code starts at byte 84.
elf_header='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'  # 32-bit, LSB, version 1, System V
elf_header+='\x02\x00\x03\x00\x01\x00\x00\x00'  # executable, machine 386, version 1
elf_header+='\x54\x80\x04\x08'                  # entry 0x08048054
elf_header+='\x34\x00\x00\x00\x00\x00\x00\x00'  # program headers at 52, no section headers
elf_header+='\x00\x00\x00\x00'                  # flags
elf_header+='\x34\x00\x20\x00\x01\x00'          # this header 52 bytes, one program header of 32
elf_header+='\x00\x00\x00\x00\x00\x00'          # no section headers, no section names
segment='\x01\x00\x00\x00\x00\x00\x00\x00'      # PT_LOAD from file offset 0
segment+='\x00\x80\x04\x08\x00\x80\x04\x08'     # at 0x08048000 (virtual and physical)
segment+='\x60\x00\x00\x00\x60\x00\x00\x00'     # 96 bytes in the file and in memory
segment+='\x05\x00\x00\x00\x00\x10\x00\x00'     # read and execute, page-aligned
exit_code=32                                    # the probe's "yes"
code="\\xbb\\x$(printf %02x "$exit_code")\\x00\\x00\\x00"  # mov ebx, exit_code
code+='\xb8\x01\x00\x00\x00'                    # mov eax, 1    exit
code+='\xcd\x80'                                # int 0x80
if [ "${1:-}" = --write ]; then
  printf "$elf_header$segment$code" >"$2"
  exit
fi

folder=$(mktemp -d) || exit 2
trap 'rm -rf "$folder"' EXIT
probe="$folder/probe32"
printf "$elf_header$segment$code" >"$probe" && chmod +x "$probe" || exit 2

LC_ALL=C "$probe" 2>"$folder/error"
status=$?
if [ "$status" -eq "$exit_code" ]; then
  echo yes
  exit 0
fi
# bash says "cannot execute binary file: Exec format error" (status 126). Anything else,
# a temporary folder that allows no programs (noexec) for one, says nothing of the kernel.
if grep -q 'Exec format error' "$folder/error"; then
  echo "this kernel runs no 32-bit programs (Exec format error)"
  exit 1
fi
error=$(sed 's/^.*: line [0-9]*: //' "$folder/error" | tr '\n' ' ')
echo "could not tell whether 32-bit programs run here: the probe ended with status $status${error:+: ${error% }}"
exit 2
