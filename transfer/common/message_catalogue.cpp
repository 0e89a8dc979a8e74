/*
 * Fills or splits message texts at their "%s" marks by plain search, without any format parsing.
 */
#include "message_catalogue.h"

namespace tw {
namespace {

constexpr std::string_view kInsert = "%s";

}  // namespace

std::string MessageWith(std::string_view text, std::initializer_list<std::string_view> inserted) {
    std::string message;
    auto next = inserted.begin();
    std::size_t at = 0;
    // The search runs over `text` alone and resumes behind the last mark, so a "%s" inside an
    // inserted file name is not filled in turn.
    while (next != inserted.end()) {
        const std::size_t found = text.find(kInsert, at);
        if (found == std::string_view::npos) {
            break;
        }
        message.append(text.substr(at, found - at)).append(*next++);
        at = found + kInsert.size();
    }
    // Where the text ends in a mark, `at` equals its size and substr gives an empty rest.
    return message.append(text.substr(at));
}

TextParts TextAround(std::string_view text) {
    const std::size_t found = text.find(kInsert);
    if (found == std::string_view::npos) {
        return TextParts{std::string(text), {}};
    }
    return TextParts{std::string(text.substr(0, found)),
                     std::string(text.substr(found + kInsert.size()))};
}

}  // namespace tw
