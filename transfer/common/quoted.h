// A name or text in double quotes, as every message names a file, folder or argument.
#pragma once

#include <string>
#include <string_view>

namespace tw {

inline std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace tw
