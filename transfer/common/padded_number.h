// A number as text of at least `width` characters, filled with leading zeros, as printf's
// "%0*d" and "%0*x" give it (a minus sign counts towards the width). Without printf: the
// runtime's printf brings its floating-point formatting into the program, a twentieth of it.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>

namespace tw {

inline std::string PaddedNumber(long long number, std::size_t width, int base = 10) {
    char digits[72];
    const unsigned long long magnitude = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                                    : static_cast<unsigned long long>(number);
    const char* end = std::to_chars(digits, digits + sizeof digits, magnitude, base).ptr;
    const std::size_t count = static_cast<std::size_t>(end - digits);
    const std::size_t length = count + (number < 0 ? 1 : 0);
    std::string text = number < 0 ? "-" : "";
    if (length < width) {
        text.append(width - length, '0');
    }
    return text.append(digits, count);
}

}  // namespace tw
