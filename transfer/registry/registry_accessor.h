// The registry accessor: one root (HKEY_CURRENT_USER) and at most one open key, the
// current key. Opens never raise and report success; a failed open changes nothing.
// Reads of a missing value give empty text; writes that the registry refuses raise
// ERegistryException ("Konnte Daten für '%s' nicht setzen"), as do reads of a value
// that is not text ("Ungültiger Datentyp für '%s'") or cannot be fetched
// ("Konnte Daten für '%s' nicht holen"). A path or value name longer than the registry
// takes whole (registry_limits.h) never reaches it: the open fails, the read gives
// empty text and the write raises, as for a key or value the registry refuses.
#pragma once

#include <memory>
#include <string>

#include "registry_store.h"

namespace tw {

class RegistryAccessor {
  public:
    // Create accessor: root HKEY_CURRENT_USER, no key open.
    explicit RegistryAccessor(RegistryStore& store);
    RegistryAccessor(const RegistryAccessor&) = delete;
    RegistryAccessor& operator=(const RegistryAccessor&) = delete;
    // Release accessor: closes the current key.
    ~RegistryAccessor();

    // A leading backslash is taken from the root; any other path from the current key
    // where one is open, else from the root. Nothing else is done to the path.
    bool OpenKey(const std::string& path);          // existing key, full access
    bool OpenOrCreateKey(const std::string& path);  // full access, created with its parents
    bool OpenKeyReadOnly(const std::string& path);  // existing key, read access

    std::string ReadValue(const std::string& name);
    void WriteValue(const std::string& name, const std::string& text);  // REG_SZ, one NUL

    void CloseKey();
    bool HasOpenKey() const noexcept { return currentKey_ != nullptr; }

  private:
    RegistryStore& store_;
    std::unique_ptr<RegistryKey> currentKey_;
};

}  // namespace tw
