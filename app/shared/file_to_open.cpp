// The portable half of a file that comes to the window: which names are full paths, and
// their conversion into the ANSI code page.
#include "file_to_open.h"

#include "ansi_code_page.h"
#include "shared_messages.h"

namespace tw::app {
namespace {

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

bool IsDriveLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

bool IsFullPath(std::u16string_view name) {
    if (name.size() >= 3 && IsDriveLetter(name[0]) && name[1] == u':' && IsSeparator(name[2])) {
        return true;
    }
    // Two separators and then a name: a server, or "?" or "." of the system's namespace.
    return name.size() >= 3 && IsSeparator(name[0]) && IsSeparator(name[1]) &&
           !IsSeparator(name[2]);
}

std::string NameNotTakenMessage(std::string_view shown) {
    return MessageWith(messages::kNameNotTaken, {shown});
}

TakenName TakeName(const std::u16string& name, const platform::PathNameConversion& conversion) {
    if (std::optional<std::string> ansi = platform::AnsiPathName(name, conversion)) {
        return TakenName{std::move(ansi), {}};
    }
    return TakenName{std::nullopt, NameNotTakenMessage(ShownInAnsiCodePage(name))};
}

}  // namespace tw::app
