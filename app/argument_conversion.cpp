// The portable half of the arguments' conversion: which flags ask for an exact one, and
// the message that refuses an argument.
#include "argument_conversion.h"

namespace tw::app {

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
    return {kNoBestFitChars, true};
}

std::string UnrepresentableArgumentMessage(std::size_t position, std::string_view shown,
                                           std::uint32_t codePage) {
    return "Argument " + std::to_string(position) + " enthält Zeichen, die die Codepage " +
           std::to_string(codePage) + " nicht kennt: \"" + std::string(shown) +
           "\" (hier mit Ersatzzeichen).";
}

}  // namespace tw::app
