#include "registry_limits.h"

namespace tw {
namespace {

// What the ANSI functions see of a name: the bytes in front of its first NUL.
std::string_view AsSeenByTheRegistry(std::string_view name) noexcept {
    return name.substr(0, name.find('\0'));
}

}  // namespace

bool RegistryTakesPath(std::string_view path) noexcept {
    const std::string_view seen = AsSeenByTheRegistry(path);
    if (seen.size() > kMaxRegistryPath) {
        return false;
    }
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = seen.find('\\', begin);
        const std::size_t length = (end == std::string_view::npos ? seen.size() : end) - begin;
        if (length > kMaxRegistryKeyName) {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        begin = end + 1;
    }
}

bool RegistryTakesValueName(std::string_view name) noexcept {
    return AsSeenByTheRegistry(name).size() <= kMaxRegistryValueName;
}

}  // namespace tw
