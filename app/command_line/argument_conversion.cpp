// The portable half of the arguments' conversion: the message that refuses an argument.
#include "argument_conversion.h"

namespace tw::app {

std::string UnrepresentableArgumentMessage(std::size_t position, std::string_view shown,
                                           std::uint32_t codePage) {
    return "Argument " + std::to_string(position) + " enthält Zeichen, die die Codepage " +
           std::to_string(codePage) + " nicht kennt: \"" + std::string(shown) +
           "\" (hier mit Ersatzzeichen).";
}

}  // namespace tw::app
