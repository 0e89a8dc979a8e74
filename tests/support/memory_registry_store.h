// The registry below HKEY_CURRENT_USER kept in memory: the stand-in for the real one
// in the native tests, the fuzz targets and the benchmarks. It imitates what Wine 8
// does through the ANSI functions with code page 1252 (where Windows may differ, the
// contract table's rows say so), so that the transfer gives the same outcomes:
//   - key and value names compare without regard to case (ASCII letters and the
//     Windows-1252 letters that have a case partner: À-Þ/à-þ, Š/š, Œ/œ, Ž/ž, Ÿ/ÿ);
//     a name keeps the case it was first stored with;
//   - names enumerate in that case-blind order of their Unicode characters;
//   - a path may not begin with a backslash; empty components (a trailing or doubled
//     backslash) are skipped; an empty path names the key it starts from;
//   - a path longer than 260 characters is refused, and so is a key name longer than
//     256 characters (after creating the keys in front of it) and a value name longer
//     than 16383 characters;
//   - names and paths end at their first NUL, as C strings do, and are then cut to
//     their length modulo 65,536, as Wine's 16-bit counted strings cut them;
//   - a key opened for reading refuses SetValue; a key handle keeps its key.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "registry_store.h"

namespace tw {

struct MemoryRegistryNode;  // one key: its values and subkeys

struct MemoryRegistryValue {
    std::uint32_t type = kRegNone;
    std::string data;
};
// Every key, by its path from the root ("" for the root itself), with its values.
using MemoryRegistrySnapshot = std::map<std::string, std::map<std::string, MemoryRegistryValue>>;

class MemoryRegistryStore final : public RegistryStore {
  public:
    MemoryRegistryStore();
    ~MemoryRegistryStore() override;
    MemoryRegistryStore(const MemoryRegistryStore&) = delete;
    MemoryRegistryStore& operator=(const MemoryRegistryStore&) = delete;

    std::unique_ptr<RegistryKey> OpenKey(RegistryKey* from, const std::string& path,
                                         Access access) override;
    std::unique_ptr<RegistryKey> CreateKey(RegistryKey* from, const std::string& path) override;
    Removal DeleteEmptyKey(const std::string& path) override;
    // Refused where the path is, as above; missing where a key on the way is.
    KeyLookup LookUpKey(RegistryKey* from, const std::string& path) override;
    // The name as Wine sees it, each byte as the character it compares as.
    std::u16string NameIdentity(std::string_view name) override;

    // For test fixtures: the names in the key at `path` (from the root), as stored and
    // in enumeration order; empty when the key does not exist.
    std::vector<std::string> ValueNames(const std::string& path);
    std::vector<std::string> SubkeyNames(const std::string& path);
    // Every key below the root, the root included, with its values; names as stored.
    MemoryRegistrySnapshot Snapshot() const;
    // Removes one value; false where there is none.
    bool RemoveValue(const std::string& path, const std::string& name);

  private:
    std::shared_ptr<MemoryRegistryNode> root_;  // HKEY_CURRENT_USER
};

}  // namespace tw
