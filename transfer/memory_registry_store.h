// The registry below HKEY_CURRENT_USER kept in memory, for the native build and its
// tests. It follows what the real registry does through the ANSI functions (as Wine
// shows it with code page 1252), so that the transfer gives the same outcomes:
//   - key and value names compare without regard to case (ASCII letters and the
//     Windows-1252 letters that have a case partner: À-Þ/à-þ, Š/š, Œ/œ, Ž/ž, Ÿ/ÿ);
//     a name keeps the case it was first stored with;
//   - names enumerate in that case-blind order of their Unicode characters;
//   - a path may not begin with a backslash; empty components (a trailing or doubled
//     backslash) are skipped; an empty path names the key it starts from;
//   - a path longer than 260 characters is refused, and so is a key name longer than
//     256 characters (after creating the keys in front of it) and a value name longer
//     than 16383 characters;
//   - names and paths end at their first NUL, as C strings do;
//   - a key opened for reading refuses SetValue; a key handle keeps its key.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "registry_store.h"

namespace tw {

struct MemoryRegistryNode;  // one key: its values and subkeys

class MemoryRegistryStore final : public RegistryStore {
  public:
    MemoryRegistryStore();
    ~MemoryRegistryStore() override;
    MemoryRegistryStore(const MemoryRegistryStore&) = delete;
    MemoryRegistryStore& operator=(const MemoryRegistryStore&) = delete;

    std::unique_ptr<RegistryKey> OpenKey(RegistryKey* from, const std::string& path,
                                         Access access) override;
    std::unique_ptr<RegistryKey> CreateKey(RegistryKey* from, const std::string& path) override;

    // For test fixtures: the names in the key at `path` (from the root), as stored and
    // in enumeration order; empty when the key does not exist.
    std::vector<std::string> ValueNames(const std::string& path);
    std::vector<std::string> SubkeyNames(const std::string& path);

  private:
    std::shared_ptr<MemoryRegistryNode> root_;  // HKEY_CURRENT_USER
};

}  // namespace tw
