// What every store answers alike unless it knows better.
#include "registry_store.h"

namespace tw {

// Any open that fails counts as Missing, whatever the cause.
KeyLookup RegistryStore::LookUpKey(RegistryKey* from, const std::string& path) {
    return OpenKey(from, path, Access::Read) ? KeyLookup::Found : KeyLookup::Missing;
}

// Names differing only in ASCII case or after the first NUL share one identity: "ab\0c" gives
// "AB".
std::u16string RegistryStore::NameIdentity(std::string_view name) {
    std::u16string identity;
    for (const char c : name.substr(0, name.find('\0'))) {
        // Where char is signed, byte 0xE9 would otherwise widen to 0xFFE9.
        const auto byte = static_cast<unsigned char>(c);
        identity.push_back(byte >= 'a' && byte <= 'z' ? static_cast<char16_t>(byte - 'a' + 'A')
                                                      : static_cast<char16_t>(byte));
    }
    return identity;
}

}  // namespace tw
