// The real registry below HKEY_CURRENT_USER, through the ANSI functions of advapi32;
// values kept and put back exactly (RegistryKey::ReadStoredValue) and removals through
// the wide ones, names converted from the ANSI code page as the ANSI functions convert
// them.
// Stateless: every key it hands out owns its HKEY and closes it (never flushing) when
// it goes.
#pragma once

#include <memory>
#include <string>

#include "registry_store.h"

namespace tw {

class Win32RegistryStore final : public RegistryStore {
  public:
    // RegOpenKeyExA asking for KEY_ALL_ACCESS (Full) or KEY_READ (Read).
    std::unique_ptr<RegistryKey> OpenKey(RegistryKey* from, const std::string& path,
                                         Access access) override;
    // RegCreateKeyExA: no class, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, default security.
    std::unique_ptr<RegistryKey> CreateKey(RegistryKey* from, const std::string& path) override;
    // RegOpenKeyExA for reading: missing where it reports ERROR_FILE_NOT_FOUND, refused on
    // any other failure (Wine, for one, refuses a path over 260 characters).
    KeyLookup LookUpKey(RegistryKey* from, const std::string& path) override;
    // RegQueryInfoKeyW, then RegDeleteKeyW where the key holds nothing.
    Removal DeleteEmptyKey(const std::string& path) override;
    bool FlushKey(const std::string& path) override;
    // The name in UTF-16 by the ANSI code page, up to its first NUL, upper-cased as the
    // registry compares names.
    std::u16string NameIdentity(std::string_view name) override;
};

}  // namespace tw
