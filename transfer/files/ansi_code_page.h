// The system's ANSI code page, in which every text of the program lives: whether a byte
// begins a double-byte character (the line format asks), and texts that the system gives
// in UTF-16 (arguments, folder names) converted into it exactly or not at all, so that a
// character the code page lacks never becomes a look-alike ("Łukasz" must not become
// "Lukasz", another name).
//
// Natively there is no ANSI code page: every byte is a character of its own, and a
// UTF-16 character below 256 is that byte (Latin-1), which is Windows-1252 as far as
// the tests need it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

bool IsAnsiLeadByte(unsigned char byte) noexcept;

// False where IsAnsiLeadByte is false for every byte, so that a search may skip asking.
bool AnsiCodePageHasLeadBytes() noexcept;

// The code page's number (GetACP; natively 1252), for messages.
std::uint32_t AnsiCodePage() noexcept;

// `text` in the ANSI code page, each character exactly; none where one has no exact
// counterpart there (or the text is far beyond any name).
std::optional<std::string> ExactlyInAnsiCodePage(std::u16string_view text);
// The same with the code page's replacement character ("?") in the place of each one it
// lacks: for showing what could not be taken.
std::string ShownInAnsiCodePage(std::u16string_view text);
// ANSI text in UTF-16, as the system converts it.
std::u16string FromAnsiCodePage(std::string_view text);

// WideCharToMultiByte's flags, by their Windows values (this header stays portable).
inline constexpr std::uint32_t kNoBestFitChars = 0x400;      // WC_NO_BEST_FIT_CHARS
inline constexpr std::uint32_t kErrorOnInvalidChars = 0x80;  // WC_ERR_INVALID_CHARS

// How to ask WideCharToMultiByte for an exact conversion into `codePage`.
struct ExactConversion {
    std::uint32_t flags = 0;
    // Whether the call may be given lpUsedDefaultChar, through which it tells that a
    // character had no counterpart. UTF-8 and GB18030 hold every character but a lone
    // surrogate, and kErrorOnInvalidChars fails the call for that instead.
    bool reportsDefaultChar = false;
};

// Most code pages take kNoBestFitChars and report the default character. UTF-8 (65001)
// and GB18030 (54936) refuse both (ERROR_INVALID_FLAGS) and take kErrorOnInvalidChars;
// Symbol, UTF-7 and the ISO-2022 and ISCII pages take no flags at all (none of those is
// ever a system's ANSI code page).
ExactConversion ExactConversionFor(std::uint32_t codePage) noexcept;

}  // namespace tw
