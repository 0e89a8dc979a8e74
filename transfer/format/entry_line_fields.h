// Where the fields of an entry line lie: found in one pass over the line, as views into
// it, without a copy. ParseEntryLine (report_entry.h) sets the entry from them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tw {

// The three bytes between two fields of a line: double quote, comma, double quote.
inline constexpr std::string_view kFieldSeparator = "\",\"";

// Tells whether a byte begins a double-byte character of the ANSI code page. Null
// stands for a code page without such bytes: then every byte begins a character.
using LeadByteTest = bool (*)(unsigned char) noexcept;

// IsAnsiLeadByte, or null where the system's ANSI code page has no lead bytes.
LeadByteTest AnsiLeadByteTest() noexcept;

// Place of the first occurrence of `separator` in `text`, counting from 0, or npos
// (also for an empty separator). Under a double-byte code page an occurrence does not
// count where its first byte is the second byte of a character, counting characters
// from the start of `text`. The caller has cut `text` at its first NUL byte.
std::size_t FindSeparator(std::string_view text, std::string_view separator,
                          LeadByteTest isLeadByte) noexcept;

// Where one field lies in its line.
struct FieldSpan {
    std::size_t begin;
    std::size_t length;

    std::string_view In(std::string_view line) const noexcept {
        return std::string_view(line.data() + begin, length);
    }
};

// The eight fields in the order of the line: Position, FieldKey, Flag, Bold, Caption,
// ColWidth, Font, FontSize.
using EntryLineFields = std::array<FieldSpan, 8>;

// Takes a line apart as ParseEntryLine does: the first byte is dropped; the first seven
// fields are split off at the separator in turn, a search ending at the line's first
// NUL byte; where one is not found, it and every later one of the seven are empty;
// FontSize is the rest without its last byte.
EntryLineFields FindEntryLineFields(std::string_view line, LeadByteTest isLeadByte) noexcept;

}  // namespace tw
