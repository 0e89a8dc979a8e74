// Numbers filled with leading zeros, held against the C library's printf, which the
// program no longer links for them.
#include "padded_number.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace tw {
namespace {

// The grid crosses each number with widths below, at and above its length. LLONG_MIN is there
// because negating it overflows in signed arithmetic.
TEST(PaddedNumberTest, GivesWhatPrintfGives) {
    const long long numbers[] = {0, 7, 42, 999, 2026, 123456, -5, -42, LLONG_MIN, LLONG_MAX};
    for (const long long number : numbers) {
        for (const int width : {0, 1, 2, 4, 8, 20}) {
            // Eighty bytes are ample: the longest text is 20 characters, from width 20 or from
            // LLONG_MIN with its sign.
            char expected[80];
            // The width counts the sign and never shortens: -5 in 4 is "-005", 123456 in 2 stays
            // "123456".
            std::snprintf(expected, sizeof expected, "%0*lld", width, number);
            EXPECT_EQ(PaddedNumber(number, static_cast<std::size_t>(width)), expected)
                << number << " in " << width;
            // "%llx" reads an unsigned value, so negative numbers have no hexadecimal counterpart
            // to compare with.
            if (number >= 0) {
                std::snprintf(expected, sizeof expected, "%0*llx", width, number);
                EXPECT_EQ(PaddedNumber(number, static_cast<std::size_t>(width), 16), expected)
                    << number << " hex in " << width;
            }
        }
    }
}

// ULLONG_MAX has 20 digits and lies beyond long long. The 18 nines fill width 18 exactly, and 25
// pads even the largest.
TEST(PaddedNumberTest, UnsignedNumbersToTheirLargest) {
    for (const unsigned long long number : {0ULL, 1ULL, 999999999999999999ULL, ULLONG_MAX}) {
        for (const int width : {0, 6, 18, 25}) {
            char expected[80];
            std::snprintf(expected, sizeof expected, "%0*llu", width, number);
            EXPECT_EQ(PaddedNumber(number, static_cast<std::size_t>(width)), expected) << number;
        }
    }
}

}  // namespace
}  // namespace tw
