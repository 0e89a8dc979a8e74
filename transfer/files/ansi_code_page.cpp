// Which flags ask for an exact conversion, alike on every platform.
#include "ansi_code_page.h"

namespace tw {

// Sorts a code page number into one of three answers by comparing numbers alone, without asking
// the system, so the choice can be tested on any platform.
ExactConversion ExactConversionFor(std::uint32_t codePage) noexcept {
    constexpr std::uint32_t kUtf8 = 65001;
    constexpr std::uint32_t kGb18030 = 54936;
    constexpr std::uint32_t kUtf7 = 65000;
    constexpr std::uint32_t kSymbol = 42;
    if (codePage == kUtf8 || codePage == kGb18030) {
        return {kErrorOnInvalidChars, false};
    }
    const bool iso2022 = codePage >= 50220 && codePage <= 50229;
    const bool iscii = codePage >= 57002 && codePage <= 57011;
    if (codePage == kUtf7 || codePage == kSymbol || iso2022 || iscii) {
        return {0, false};
    }
    // Windows-1252 matches no case above and ends here, with 0x400 and true.
    return {kNoBestFitChars, true};
}

}  // namespace tw
