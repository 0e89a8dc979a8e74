// The longest names the registry takes whole through the ANSI functions, so that the
// accessor never hands it one it would cut short.
//
// Neither Windows nor Wine refuses every name that is too long. Both carry an ANSI
// name in a counted string whose length is 16 bits: Wine takes the length modulo
// 65,536, so that a path of 65,544 bytes below HKEY_CURRENT_USER reaches "Software",
// and a value name of 65,537 bytes is stored as its first byte. A name that is not
// refused here is short enough for every layer to see it whole:
//   - a key name (one component of a path): 255 characters, as Windows documents;
//   - a value name: 16,383 characters, as Windows documents;
//   - a whole path: 32,766 bytes, the most whose UTF-16 form with its terminating NUL
//     fits a counted string of 65,535 bytes. (Wine refuses a path longer than 260
//     characters on its own; Windows takes paths beyond that.)
// Names are measured as the ANSI functions see them: up to their first NUL byte. A
// byte is a character under Windows-1252; under a double-byte code page the limits
// count bytes, which refuses no name that the registry would take whole.
#pragma once

#include <cstddef>
#include <string_view>

namespace tw {

inline constexpr std::size_t kMaxRegistryKeyName = 255;
inline constexpr std::size_t kMaxRegistryValueName = 16383;
inline constexpr std::size_t kMaxRegistryPath = 32766;

// True when the registry takes `path` (key names joined by backslashes) whole.
bool RegistryTakesPath(std::string_view path) noexcept;
// True when the registry takes the value name `name` whole ("" is the unnamed value).
bool RegistryTakesValueName(std::string_view name) noexcept;

}  // namespace tw
