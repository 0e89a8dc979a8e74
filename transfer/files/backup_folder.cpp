// A folder's or file's name in the ANSI code page, exactly or not at all.
#include "backup_folder.h"

namespace tw::platform {

std::optional<std::string> AnsiPathName(const std::u16string& path,
                                        const PathNameConversion& conversion) {
    // Held exactly and the same name again when converted back: a name the ANSI
    // functions reach as the system named it.
    const auto exact = [&](const std::u16string& name) -> std::optional<std::string> {
        std::optional<std::string> ansi = conversion.exactly(name);
        if (!ansi || conversion.back(*ansi) != name) {
            return std::nullopt;
        }
        return ansi;
    };
    if (std::optional<std::string> ansi = exact(path)) {
        return ansi;
    }
    if (const std::optional<std::u16string> shortName = conversion.shortForm(path);
        shortName && !shortName->empty()) {
        return exact(*shortName);
    }
    return std::nullopt;
}

}  // namespace tw::platform
