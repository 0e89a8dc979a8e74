// The PE reader: headers, sections, and the two import tables.
#include "pe_imports.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace tw::app::test {
namespace {

// Turns the raw bytes of a Windows program file into a ProgramImage without loading or running it.
// ReadProgramImage builds an Image, whose constructor checks the signatures and records header
// fields, the place of the directories and the section table; Image::Read then follows the import,
// delay-import and resource directories. These tables refer to each other by addresses in the
// loaded image, so the section list has to be filled first: Offset needs it to turn an address
// into a file position. Bytes are fetched through Reader, whose bounds checks turn a short file
// into a std::runtime_error.
constexpr uint32_t kImportDirectory = 1;
constexpr uint32_t kResourceDirectory = 2;
constexpr uint32_t kDelayImportDirectory = 13;
constexpr uint32_t kManifestType = 24;    // RT_MANIFEST
constexpr uint32_t kProcessManifest = 1;  // CREATEPROCESS_MANIFEST_RESOURCE_ID
constexpr uint32_t kAnyId = 0xFFFFFFFF;   // resource IDs are 16 bits
constexpr uint32_t kSubtable = 0x80000000;
constexpr uint16_t kPe32 = 0x10b;
constexpr uint16_t kPe32Plus = 0x20b;

// Bounds-checked access by file offset. It holds a view, not a copy, so the bytes must outlive it.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // Assembles a little-endian number from its last byte down, whatever the byte order of the
    // machine running the test: bytes 4D 5A give 0x5A4D. The result holds 8 bytes, so `size` may
    // be at most 8.
    uint64_t Read(size_t offset, size_t size) const {
        CheckInside(offset, size);
        uint64_t value = 0;
        for (size_t i = size; i-- > 0;) {
            value = value << 8 | static_cast<unsigned char>(bytes_[offset + i]);
        }
        return value;
    }
    uint16_t U16(size_t offset) const { return static_cast<uint16_t>(Read(offset, 2)); }
    uint32_t U32(size_t offset) const { return static_cast<uint32_t>(Read(offset, 4)); }
    uint64_t U64(size_t offset) const { return Read(offset, 8); }

    std::string Bytes(size_t offset, size_t size) const {
        CheckInside(offset, size);
        return std::string(bytes_.substr(offset, size));
    }

    std::string Text(size_t offset) const {
        // Searching before the check is harmless: find returns npos for a start beyond the end.
        const size_t end = bytes_.find('\0', offset);
        if (offset >= bytes_.size() || end == std::string_view::npos) {
            throw std::runtime_error("a name runs past the end of the file");
        }
        return std::string(bytes_.substr(offset, end - offset));
    }

  private:
    void CheckInside(size_t offset, size_t size) const {
        // Subtracting after the first test avoids an overflow that offset + size could have. With
        // 100 bytes, offset 98 and size 4, only 2 bytes remain and the read is refused.
        if (offset > bytes_.size() || size > bytes_.size() - offset) {
            throw std::runtime_error("the file ends before offset " +
                                     std::to_string(offset + size));
        }
    }

    std::string_view bytes_;
};

// Where one section lies in memory and in the file; the two sizes may differ, since either side
// can be padded or cut short.
struct Section {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawOffset;
};

class Image {
  public:
    explicit Image(std::string_view bytes) : file_(bytes) {
        if (file_.U16(0) != 0x5A4D) {  // "MZ"
            throw std::runtime_error("not a program file: no MZ header");
        }
        const uint32_t pe = file_.U32(0x3C);
        if (file_.U32(pe) != 0x00004550) {  // "PE\0\0"
            throw std::runtime_error("not a program file: no PE signature");
        }
        const size_t coff = pe + 4;
        image_.machine = file_.U16(coff);
        const uint16_t sectionCount = file_.U16(coff + 2);
        const uint16_t optionalSize = file_.U16(coff + 16);
        const size_t optional = coff + 20;
        const uint16_t magic = file_.U16(optional);
        if (magic != kPe32 && magic != kPe32Plus) {
            throw std::runtime_error("unknown optional header");
        }
        wide_ = magic == kPe32Plus;
        // The 64-bit header widens the image base to 8 bytes and drops the 4-byte field before it,
        // so both layouts agree again from offset 32 and the version fields below need no
        // distinction.
        imageBase_ = wide_ ? file_.U64(optional + 24) : file_.U32(optional + 28);
        image_.osMajor = file_.U16(optional + 40);
        image_.osMinor = file_.U16(optional + 42);
        image_.subsystemMajor = file_.U16(optional + 48);
        image_.subsystemMinor = file_.U16(optional + 50);
        const size_t directories = optional + (wide_ ? 112 : 96);
        // The number of directory entries is the 4-byte field right before the first entry.
        directoryCount_ = file_.U32(directories - 4);
        directories_ = directories;
        // Section headers, 40 bytes each, start where the optional header ends by its stated size,
        // not after a fixed number of directories.
        for (size_t i = 0, at = optional + optionalSize; i < sectionCount; ++i, at += 40) {
            // The values follow the member order of Section; in the file the virtual size comes
            // before the virtual address.
            sections_.push_back(Section{file_.U32(at + 12), file_.U32(at + 8), file_.U32(at + 16),
                                        file_.U32(at + 20)});
        }
    }

    // Meant to run once per Image: the import lists are appended to, so another call would list
    // each function again.
    ProgramImage Read() {
        ReadImports();
        ReadDelayImports();
        ReadManifest();
        return image_;
    }

  private:
    // Where the bytes of a relative virtual address lie in the file.
    size_t Offset(uint64_t rva) const {
        for (const Section& section : sections_) {
            // The larger size decides which section an address belongs to; the raw size then
            // decides whether the file has bytes for it. With virtualAddress 0x1000, rawOffset
            // 0x400 and rawSize 0x200, address 0x1010 maps to 0x410, while 0x1300 fails even if
            // virtualSize covers it.
            const uint32_t size = std::max(section.virtualSize, section.rawSize);
            if (rva >= section.virtualAddress && rva < uint64_t{section.virtualAddress} + size) {
                const uint64_t inSection = rva - section.virtualAddress;
                if (inSection >= section.rawSize) {
                    break;  // in memory only: no bytes in the file
                }
                return static_cast<size_t>(section.rawOffset + inSection);
            }
        }
        throw std::runtime_error("address " + std::to_string(rva) + " lies in no section");
    }

    // The directory's address, or 0 where the file has none.
    uint32_t Directory(uint32_t index) const {
        // Entries are 8 bytes, address then size. The count is checked because a header may hold
        // fewer entries, and the bytes behind them belong to something else.
        return index < directoryCount_ ? file_.U32(directories_ + index * 8) : 0;
    }

    // The functions of one name table: thunks, ended by 0, each an ordinal (top bit set)
    // or the address of a hint and a name. `base` is subtracted from addresses that are
    // not relative.
    void ReadNames(const std::string& dll, uint64_t table, uint64_t base,
                   std::vector<ImportedFunction>& out) {
        const size_t thunkSize = wide_ ? 8 : 4;
        const uint64_t byOrdinal = wide_ ? 1ull << 63 : 1ull << 31;
        // Only the table's start is translated; the thunks are then read consecutively in the
        // file. Without a closing 0 the walk ends with the exception from Read.
        for (size_t at = Offset(table);; at += thunkSize) {
            const uint64_t thunk = file_.Read(at, thunkSize);
            if (thunk == 0) {
                return;
            }
            // In a 32-bit file 0x80000011 becomes "#17". Otherwise the low 31 bits are the
            // address, and the + 2 skips the hint before the name.
            out.push_back({dll, (thunk & byOrdinal) != 0
                                    ? "#" + std::to_string(thunk & 0xFFFF)
                                    : file_.Text(Offset((thunk - base) & 0x7FFFFFFF) + 2)});
        }
    }

    void ReadImports() {
        const uint32_t directory = Directory(kImportDirectory);
        if (directory == 0) {
            return;
        }
        // Descriptors are 20 bytes each, and the list ends at one without name and address table;
        // the directory's size is not consulted.
        for (size_t at = Offset(directory);; at += 20) {
            const uint32_t lookup = file_.U32(at);
            const uint32_t name = file_.U32(at + 12);
            const uint32_t addresses = file_.U32(at + 16);
            if (name == 0 && addresses == 0) {
                return;
            }
            // Without a lookup table, the address table serves instead, as in the file it holds
            // the same thunks until the loader overwrites them.
            ReadNames(file_.Text(Offset(name)), lookup != 0 ? lookup : addresses, 0,
                      image_.imports);
        }
    }

    void ReadDelayImports() {
        const uint32_t directory = Directory(kDelayImportDirectory);
        if (directory == 0) {
            return;
        }
        for (size_t at = Offset(directory);; at += 32) {
            const uint32_t attributes = file_.U32(at);
            const uint32_t name = file_.U32(at + 4);
            const uint32_t names = file_.U32(at + 16);
            if (name == 0) {
                return;
            }
            // Old-style entries (attribute bit 0 clear) hold addresses, not RVAs.
            const uint64_t base = (attributes & 1) != 0 ? 0 : imageBase_;
            // For an old-style entry with image base 0x400000, a name at 0x402010 becomes 0x2010.
            // An address below the base wraps to a huge 64-bit value, which Offset rejects.
            ReadNames(file_.Text(Offset(name - base)), names - base, base, image_.delayImports);
        }
    }

    // In the resource tree (type, name, language tables), the entry `id` of the table
    // at `table` (the first entry where `id` is kAnyId): where it points, relative to
    // the tree, with kSubtable set where that is the next table. Named entries, which
    // come first, are passed over.
    std::optional<uint32_t> ResourceEntry(uint32_t tree, uint32_t table, uint32_t id) const {
        // A table has a 16-byte header, with the counts of named and numbered entries at 12 and
        // 14, followed by 8-byte entries.
        const size_t at = Offset(uint64_t{tree} + table);
        const uint32_t named = file_.U16(at + 12);
        const uint32_t byId = file_.U16(at + 14);
        for (uint32_t i = named; i < named + byId; ++i) {
            const size_t entry = at + 16 + i * 8;
            if (id == kAnyId || file_.U32(entry) == id) {
                return file_.U32(entry + 4);
            }
        }
        return std::nullopt;
    }

    // Descends from type to name to language. A missing entry at any level leaves the manifest
    // empty, whereas an address outside the file throws.
    void ReadManifest() {
        const uint32_t tree = Directory(kResourceDirectory);
        if (tree == 0) {
            return;
        }
        uint32_t table = 0;
        for (const uint32_t id : {kManifestType, kProcessManifest}) {
            const std::optional<uint32_t> entry = ResourceEntry(tree, table, id);
            if (!entry || (*entry & kSubtable) == 0) {
                return;
            }
            // The flag is removed to get the offset within the tree: 0x80000018 leads to the table
            // at 0x18.
            table = *entry & ~kSubtable;
        }
        const std::optional<uint32_t> language = ResourceEntry(tree, table, kAnyId);
        if (!language || (*language & kSubtable) != 0) {
            return;
        }
        // The data entry: the bytes' address (relative to the image) and their size.
        const size_t data = Offset(uint64_t{tree} + *language);
        image_.manifest = file_.Bytes(Offset(file_.U32(data)), file_.U32(data + 4));
    }

    Reader file_;
    ProgramImage image_;
    bool wide_ = false;
    // Needed only for old-style delay imports, whose addresses include it.
    uint64_t imageBase_ = 0;
    size_t directories_ = 0;
    uint32_t directoryCount_ = 0;
    std::vector<Section> sections_;
};

}  // namespace

// The temporary Image views `bytes` only during this call; the result owns its strings.
ProgramImage ReadProgramImage(std::string_view bytes) {
    return Image(bytes).Read();
}

}  // namespace tw::app::test
