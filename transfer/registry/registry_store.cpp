// What every store answers alike unless it knows better, and the read of a whole value.
#include "registry_store.h"

namespace tw {

ValueRead ReadWholeValue(RegistryKey& key, const std::string& name, std::uint32_t& type,
                         std::string& data) {
    constexpr int kAttempts = 5;
    // Each round asks for the size anew: a value that grew from 10 to 14 bytes after the query
    // gives TooSmall, and the next round makes room for 14.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::uint32_t size = 0;
        if (!key.QueryValueInfo(name, type, size)) {
            return ValueRead::Missing;
        }
        // There is nothing to fetch, but `data` may still hold the caller's earlier bytes, so it
        // is emptied.
        if (size == 0) {
            data.clear();
            return ValueRead::Read;
        }
        switch (key.FetchValue(name, size, data)) {
            case RegistryKey::Fetch::Fetched:
                return ValueRead::Read;
            case RegistryKey::Fetch::TooSmall:
                continue;
            case RegistryKey::Fetch::Failed:
                return ValueRead::Failed;
        }
    }
    return ValueRead::Failed;
}

bool RegistryStore::FlushKey(const std::string&) {
    return true;
}

KeyLookup RegistryStore::LookUpKey(RegistryKey* from, const std::string& path) {
    // The key opened for the test is a temporary and closes as the statement ends.
    return OpenKey(from, path, Access::Read) ? KeyLookup::Found : KeyLookup::Missing;
}

std::u16string RegistryStore::NameIdentity(std::string_view name) {
    std::u16string identity;
    for (const char c : name.substr(0, name.find('\0'))) {
        // Without the cast, a byte from 0x80 up would be negative where char is signed: 0xE4 would
        // widen to 0xFFE4 instead of 0x00E4.
        const auto byte = static_cast<unsigned char>(c);
        identity.push_back(byte >= 'a' && byte <= 'z' ? static_cast<char16_t>(byte - 'a' + 'A')
                                                      : static_cast<char16_t>(byte));
    }
    return identity;
}

}  // namespace tw
