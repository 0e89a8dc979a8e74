// The arguments behind the program's name, from the UTF-16 the caller wrote into the
// ANSI code page that the rest of the program works in. An argument that the code page
// cannot hold exactly is refused rather than given a look-alike: "Łukasz.twr" must not
// become "Lukasz.twr", nor a fullwidth quote a real one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw::app {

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

// The usage error for argument `position` (counting from 1 behind the program's name),
// shown as `shown`: the argument with replacement characters where the code page lacks
// one.
std::string UnrepresentableArgumentMessage(std::size_t position, std::string_view shown,
                                           std::uint32_t codePage);

// Windows only: each argument in the system's ANSI code page. Raises EUsageError with
// UnrepresentableArgumentMessage for the first argument that the code page cannot hold.
std::vector<std::string> ArgumentsInAnsiCodePage(const std::vector<std::wstring>& arguments);

}  // namespace tw::app
