// The portable half of the arguments' conversion: the message that refuses an argument.
#include "argument_conversion.h"

#include "command_line_messages.h"

namespace tw::app {

std::string UnrepresentableArgumentMessage(std::size_t position, std::string_view shown,
                                           std::uint32_t codePage) {
    return MessageWith(messages::kArgumentNotInCodePage,
                       {std::to_string(position), std::to_string(codePage), shown});
}

}  // namespace tw::app
