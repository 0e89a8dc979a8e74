// The registry below HKEY_CURRENT_USER, reduced to what the accessor needs, to what a
// rehearsal of a load asks without writing (recording_registry_store.h), and to what
// changes that can be taken back need: values read and put back exactly, values and
// empty keys removed (registry_changes.h). The program's store is the real registry
// (registry_store_win32.cpp, advapi32); the native tests bring an in-memory one that
// gives the same outcomes (tests/support/memory_registry_store.h). Nothing here throws
// for a registry failure: calls report success or failure, and the callers decide what
// to raise.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// Value types in the registry's own numbering.
enum RegistryValueType : std::uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
};

// A value's type and its data: exactly the bytes the registry keeps, terminating NULs
// included.
struct RegistryData {
    std::uint32_t type = kRegNone;
    std::string data;
    bool operator==(const RegistryData&) const = default;
};

// A value's state as a change leaves it or finds it: its type and data, or none where
// the value does not exist.
using ValueState = std::optional<RegistryData>;

// What a read of a whole value found.
enum class ValueRead { Read, Missing, Failed };

// What became of a value or key to be removed.
enum class Removal {
    Removed,
    Missing,   // there was none
    NotEmpty,  // a key that holds values or keys: never removed with them
    Failed,
};

// One open key. Destroying it closes it (never flushes).
class RegistryKey {
  public:
    virtual ~RegistryKey() = default;

    // Type and size in bytes of the value `name` ("" = the unnamed value).
    // False when the value does not exist or the query fails.
    virtual bool QueryValueInfo(const std::string& name, std::uint32_t& type,
                                std::uint32_t& size) = 0;
    // Fetches the value's data into `data` (resized to what was returned), given room
    // for `size` bytes. TooSmall where the data has grown beyond `size` since it was
    // queried (ERROR_MORE_DATA: another program wrote it meanwhile).
    enum class Fetch { Fetched, TooSmall, Failed };
    virtual Fetch FetchValue(const std::string& name, std::uint32_t size, std::string& data) = 0;
    // Stores a value of `type` whose data are exactly `data`. False when refused
    // (a key opened read-only, a name the registry does not take ...).
    virtual bool SetValue(const std::string& name, std::uint32_t type, std::string_view data) = 0;

    // A value exactly as the registry keeps it, for putting it back later byte for byte,
    // whatever its type: the real registry is asked through its wide functions, so that a
    // text comes as the UTF-16 it is stored in (the ANSI functions put a look-alike or
    // "?" in the place of a character the code page lacks). The name is an ANSI name, as
    // SetValue takes it. Missing only where the registry says there is no such value;
    // any other failure is Failed, so that a value that could not be read is never taken
    // for one to remove.
    virtual ValueRead ReadStoredValue(const std::string& name, RegistryData& value) = 0;
    // Stores exactly what ReadStoredValue gave: the same type and bytes.
    virtual bool SetStoredValue(const std::string& name, const RegistryData& value) = 0;
    // Removes the value; Missing where there is none.
    virtual Removal DeleteValue(const std::string& name) = 0;
};

// A value's type and data, read whole (`data` empty for a value without data). A value
// that another program writes meanwhile may grow between the query of its size and the
// fetch: it is asked for again, a few times, as it stands then. Missing where the value
// does not exist or its query fails; Failed where the fetch fails or the value keeps
// growing.
ValueRead ReadWholeValue(RegistryKey& key, const std::string& name, std::uint32_t& type,
                         std::string& data);

// What the registry finds at a path, asked without creating anything.
enum class KeyLookup {
    Found,    // the key exists
    Missing,  // it does not; creating it would make it (and the missing keys above it)
    Refused,  // the registry takes no key of that path at all: opening or creating it fails
};

class RegistryStore {
  public:
    enum class Access { Full, Read };

    virtual ~RegistryStore() = default;

    // Opens an existing key at `path` below `from`, or below HKEY_CURRENT_USER when
    // `from` is null. The path goes to the registry as it is. Null on failure.
    virtual std::unique_ptr<RegistryKey> OpenKey(RegistryKey* from, const std::string& path,
                                                 Access access) = 0;
    // Opens the key with full access, creating it and every missing key above it.
    // Null on failure.
    virtual std::unique_ptr<RegistryKey> CreateKey(RegistryKey* from, const std::string& path) = 0;
    // Removes the key at `path` (from HKEY_CURRENT_USER) where it holds no value and no
    // key: never a key with what someone else put in it. NotEmpty where it holds any,
    // Missing where there is no such key.
    virtual Removal DeleteEmptyKey(const std::string& path) = 0;

    // Whether the key at `path` below `from` (as OpenKey takes them) exists. The default
    // asks OpenKey and so tells no refused path from a missing key; a store that can
    // tell them apart says so.
    virtual KeyLookup LookUpKey(RegistryKey* from, const std::string& path);

    // Writes what the registry holds of the key at `path` (from HKEY_CURRENT_USER) to the
    // disk before it returns (RegFlushKey): otherwise the registry writes its changes
    // lazily, seconds later, and a power loss in between loses them. Where the key is
    // gone, the nearest key above it. False where the registry fails. The default, for a
    // store without a disk, has nothing to write.
    virtual bool FlushKey(const std::string& path);

    // A key or value name as the registry tells names apart: two names name the same key
    // or value exactly where their identities are equal. The default takes the name up
    // to its first NUL, as the ANSI functions do, without regard to the case of ASCII
    // letters; a store that folds more letters (the real registry folds every letter of
    // the code page that has a case partner) says so.
    virtual std::u16string NameIdentity(std::string_view name);
};

}  // namespace tw
