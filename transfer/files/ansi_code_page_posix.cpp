// Natively every byte is a character of its own, and UTF-16 below 256 is that byte.
#include "ansi_code_page.h"

namespace tw {

// Maps bytes and UTF-16 units onto each other by value, without state or system calls, so text
// converted exactly comes back unchanged through FromAnsiCodePage.
bool IsAnsiLeadByte(unsigned char) noexcept {
    return false;
}

bool AnsiCodePageHasLeadBytes() noexcept {
    return false;
}

std::uint32_t AnsiCodePage() noexcept {
    return 1252;
}

std::optional<std::string> ExactlyInAnsiCodePage(std::u16string_view text) {
    std::string ansi;
    for (const char16_t c : text) {
        // é (0xE9) passes as one byte; Ł (0x141) ends the whole conversion with none.
        if (c > 0xFF) {
            return std::nullopt;
        }
        ansi.push_back(static_cast<char>(c));
    }
    return ansi;
}

std::string ShownInAnsiCodePage(std::u16string_view text) {
    std::string ansi;
    for (const char16_t c : text) {
        ansi.push_back(c > 0xFF ? '?' : static_cast<char>(c));
    }
    return ansi;
}

std::u16string FromAnsiCodePage(std::string_view text) {
    std::u16string wide;
    for (const char c : text) {
        // Where char is signed, byte E9 would widen to 0xFFE9 without this cast.
        wide.push_back(static_cast<unsigned char>(c));
    }
    return wide;
}

}  // namespace tw
