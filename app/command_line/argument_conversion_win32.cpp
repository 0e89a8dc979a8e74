// The arguments' conversion on Windows: each into the ANSI code page, exactly or refused.
#include <string>
#include <utility>
#include <vector>

#include "argument_conversion.h"
#include "command_line.h"

namespace tw::app {

std::vector<std::string> ArgumentsInAnsiCodePage(const std::vector<std::wstring>& arguments) {
    std::vector<std::string> converted;
    converted.reserve(arguments.size());
    for (const std::wstring& argument : arguments) {
        const std::u16string text(argument.begin(), argument.end());
        std::optional<std::string> ansi = ExactlyInAnsiCodePage(text);
        if (!ansi) {
            throw EUsageError(UnrepresentableArgumentMessage(
                converted.size() + 1, ShownInAnsiCodePage(text), AnsiCodePage()));
        }
        converted.push_back(std::move(*ansi));
    }
    return converted;
}

}  // namespace tw::app
