"""Sets the two times in a Windows Installer package's summary information (created and
last saved) in place. wixl writes the time of the build there and has no way to take
another; a package holds them as FILETIMEs in the stream "\\x05SummaryInformation" of
its compound file, which is patched here byte for byte: nothing else moves.

The compound file is read strictly: a header, sector chain or property set that is not
as expected stops with CompoundFileError, and the file is left as it was.
"""
import struct

SIGNATURE = bytes.fromhex("d0cf11e0a1b11ae1")
SUMMARY_STREAM = "\x05SummaryInformation"
SUMMARY_FORMAT = bytes.fromhex("e0859ff2f94f6810ab9108002b27b3d9")  # FMTID_SummaryInformation
CREATED, LAST_SAVED = 12, 13  # PID_CREATE_DTM, PID_LASTSAVE_DTM
VT_FILETIME = 64
END_OF_CHAIN = 0xFFFFFFFE
UNIX_TO_FILETIME = 11644473600  # seconds from 1601-01-01 to 1970-01-01


class CompoundFileError(Exception):
    pass


def filetime(epoch: int) -> bytes:
    return struct.pack("<Q", (epoch + UNIX_TO_FILETIME) * 10_000_000)


class CompoundFile:
    """The sectors of one compound file (version 3 or 4) held in memory."""

    def __init__(self, data: bytearray):
        if data[:8] != SIGNATURE:
            raise CompoundFileError("not a compound file")
        self.data = data
        self.sector_size = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini_size = 1 << struct.unpack_from("<H", data, 0x20)[0]
        if self.sector_size not in (512, 4096) or self.mini_size != 64:
            raise CompoundFileError("unexpected sector sizes")
        fat_sectors, first_directory = struct.unpack_from("<II", data, 0x2C)
        self.mini_cutoff, first_mini_fat, _, _, difat_sectors = struct.unpack_from(
            "<IIIII", data, 0x38)
        if difat_sectors != 0 or fat_sectors > 109:
            raise CompoundFileError("a package this large is not expected")
        fat_sector_numbers = struct.unpack_from(f"<{fat_sectors}I", data, 0x4C)
        self.fat = []
        for number in fat_sector_numbers:
            self.fat.extend(struct.unpack_from(f"<{self.sector_size // 4}I", data,
                                               self._sector_offset(number)))
        self.directory = self._read_chain(first_directory)
        self.mini_fat = []
        if first_mini_fat != END_OF_CHAIN:
            table = self._read_chain(first_mini_fat)
            self.mini_fat = list(struct.unpack(f"<{len(table) // 4}I", table))
        root_start = self._entry(0)[2]
        self.mini_stream_offsets = self._chain_offsets(root_start, self.fat, self.sector_size,
                                                       self._sector_offset)

    def _sector_offset(self, number: int) -> int:
        offset = (number + 1) * self.sector_size
        if offset + self.sector_size > len(self.data):
            raise CompoundFileError(f"sector {number} lies past the end of the file")
        return offset

    def _chain_offsets(self, start, table, unit, offset_of):
        """The file offset of each unit of a chain, in order."""
        offsets, number = [], start
        while number != END_OF_CHAIN:
            if number >= len(table) or len(offsets) > len(table):
                raise CompoundFileError("a broken sector chain")
            offsets.append(offset_of(number))
            number = table[number]
        return offsets

    def _read_chain(self, start: int) -> bytes:
        return b"".join(self.data[o:o + self.sector_size] for o in
                        self._chain_offsets(start, self.fat, self.sector_size,
                                            self._sector_offset))

    def _entry(self, index: int):
        """(name, type, start, size) of one directory entry."""
        raw = self.directory[index * 128:(index + 1) * 128]
        if len(raw) != 128:
            raise CompoundFileError("a directory entry past the directory's end")
        name_bytes = struct.unpack_from("<H", raw, 0x40)[0]
        name = raw[:max(name_bytes - 2, 0)].decode("utf-16-le", "replace")
        kind = raw[0x42]
        start, size = struct.unpack_from("<IQ", raw, 0x74)
        if self.sector_size == 512:
            size &= 0xFFFFFFFF  # version 3 keeps only the low half
        return name, kind, start, size

    def stream_offsets(self, wanted: str) -> list:
        """The file offset of each byte of the stream named `wanted`."""
        for index in range(len(self.directory) // 128):
            name, kind, start, size = self._entry(index)
            if kind == 2 and name == wanted:
                break
        else:
            raise CompoundFileError(f"no stream {wanted!r}")
        if size < self.mini_cutoff:
            def mini_offset(number):
                at = number * self.mini_size
                sector, within = divmod(at, self.sector_size)
                if sector >= len(self.mini_stream_offsets):
                    raise CompoundFileError("a mini sector past the mini stream")
                return self.mini_stream_offsets[sector] + within
            units = self._chain_offsets(start, self.mini_fat, self.mini_size, mini_offset)
            unit = self.mini_size
        else:
            units = self._chain_offsets(start, self.fat, self.sector_size, self._sector_offset)
            unit = self.sector_size
        offsets = [base + i for base in units for i in range(unit)][:size]
        if len(offsets) != size:
            raise CompoundFileError(f"the stream {wanted!r} is shorter than its entry says")
        return offsets


def time_offsets(stream: bytes) -> dict:
    """Where in the summary stream the FILETIME of each of the two times begins."""
    if len(stream) < 48 or stream[:2] != b"\xfe\xff" or stream[28:44] != SUMMARY_FORMAT:
        raise CompoundFileError("not a summary information property set")
    section = struct.unpack_from("<I", stream, 44)[0]
    if section + 8 > len(stream):
        raise CompoundFileError("the property section lies past the stream")
    count = struct.unpack_from("<I", stream, section + 4)[0]
    if section + 8 + count * 8 > len(stream):
        raise CompoundFileError("the property table lies past the stream")
    found = {}
    for number in range(count):
        identifier, offset = struct.unpack_from("<II", stream, section + 8 + number * 8)
        if identifier in (CREATED, LAST_SAVED):
            at = section + offset
            if at + 12 > len(stream) or struct.unpack_from("<I", stream, at)[0] != VT_FILETIME:
                raise CompoundFileError(f"property {identifier} is not a time")
            found[identifier] = at + 4
    if set(found) != {CREATED, LAST_SAVED}:
        raise CompoundFileError("the summary information lacks a time")
    return found


def set_summary_times(path: str, epoch: int) -> None:
    with open(path, "rb") as package:
        data = bytearray(package.read())
    compound = CompoundFile(data)
    offsets = compound.stream_offsets(SUMMARY_STREAM)
    stream = bytes(data[o] for o in offsets)
    value = filetime(epoch)
    for start in time_offsets(stream).values():
        for i, byte in enumerate(value):
            data[offsets[start + i]] = byte
    with open(path, "r+b") as package:
        package.write(data)
