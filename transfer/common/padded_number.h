// A number as text of at least `width` characters, filled with leading zeros, as printf's
// "%0*d", "%0*llu" and "%0*x" give it (a minus sign counts towards the width). Without
// printf: the runtime's printf brings its floating-point formatting into the program, a
// twentieth of it.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>

namespace tw {

inline std::string PaddedNumber(unsigned long long number, std::size_t width, int base = 10,
                                bool negative = false) {
    char digits[72];
    const char* end = std::to_chars(digits, digits + sizeof digits, number, base).ptr;
    const std::size_t count = static_cast<std::size_t>(end - digits);
    const std::size_t length = count + (negative ? 1 : 0);
    std::string text = negative ? "-" : "";
    if (length < width) {
        text.append(width - length, '0');
    }
    return text.append(digits, count);
}

inline std::string PaddedNumber(long long number, std::size_t width, int base = 10) {
    const bool negative = number < 0;
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(number)
                                                  : static_cast<unsigned long long>(number);
    return PaddedNumber(magnitude, width, base, negative);
}

inline std::string PaddedNumber(int number, std::size_t width, int base = 10) {
    return PaddedNumber(static_cast<long long>(number), width, base);
}

}  // namespace tw
