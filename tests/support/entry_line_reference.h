// The rules for taking an entry line apart, written out plainly, step by step and with
// copies, for the tests to hold the product's one-pass parser against: the separator
// search, the split of a text at its first separator, and the ten steps of a parse.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tw::test {

// Tells whether a byte begins a double-byte character; null for a single-byte code page.
using ReferenceLeadByteTest = bool (*)(unsigned char) noexcept;

inline constexpr std::string_view kReferenceSeparator = "\",\"";

// The place of the first separator in `text`, counting from 1, or 0: an exact match,
// searched only up to the text's first NUL byte and, under a double-byte code page,
// only where a character begins, counting characters from the text's start.
inline std::size_t ReferenceSeparatorPlace(const std::string& text,
                                           ReferenceLeadByteTest isLeadByte) {
    const std::string searched = text.substr(0, text.find('\0'));
    std::size_t at = 0;
    while (at + kReferenceSeparator.size() <= searched.size()) {
        if (searched.substr(at, kReferenceSeparator.size()) == kReferenceSeparator) {
            return at + 1;
        }
        const bool lead =
            isLeadByte != nullptr && isLeadByte(static_cast<unsigned char>(searched[at]));
        at += lead ? 2 : 1;
    }
    return 0;
}

// Leaves in `text` what stands in front of the first separator and puts what follows it
// into `remainder`; without one, `remainder` takes the whole text and `text` is empty.
inline void ReferenceSplitField(std::string& text, std::string& remainder,
                                ReferenceLeadByteTest isLeadByte) {
    const std::size_t place = ReferenceSeparatorPlace(text, isLeadByte);
    if (place == 0) {
        remainder = text;
        text = "";
        return;
    }
    remainder = text.substr(place - 1 + kReferenceSeparator.size());
    text = text.substr(0, place - 1);
}

// The eight fields of a line in the order of the line (Position, FieldKey, Flag, Bold,
// Caption, ColWidth, Font, FontSize), by the steps of a parse: drop the first byte,
// split seven times, taking the head each time and going on with the remainder, and
// give FontSize the last remainder without its last byte.
inline std::array<std::string, 8> ReferenceEntryLineFields(std::string_view line,
                                                           ReferenceLeadByteTest isLeadByte) {
    std::array<std::string, 8> fields;
    std::string text(line.empty() ? std::string_view() : line.substr(1));
    std::string remainder;
    for (std::size_t field = 0; field < 7; ++field) {
        ReferenceSplitField(text, remainder, isLeadByte);
        fields[field] = text;
        text = remainder;
    }
    fields[7] = text.empty() ? "" : text.substr(0, text.size() - 1);
    return fields;
}

}  // namespace tw::test
