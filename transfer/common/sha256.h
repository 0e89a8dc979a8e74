// SHA-256 (FIPS 180-4) of a byte string: what /once keeps of a layout file it applied, so
// that the same content is recognised and a new one is not. Portable and small; the
// system's hash functions are not needed for a few kilobytes once per run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::string_view bytes);

// The digest as 64 lower-case hex digits, as sha256sum and certutil write it.
std::string Sha256Hex(std::string_view bytes);

}  // namespace tw
