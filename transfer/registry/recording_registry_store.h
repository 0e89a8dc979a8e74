// A rehearsal registry: reads fall through to the registry it stands before, writes are
// recorded instead of made. The load run against it is the load itself, with another
// sink: what it records is what the same load would change (load_comparison.h).
//
// It answers as the registry would after the writes so far: a value written reads back
// as written, a key created opens. Whether a key exists, whether the registry refuses a
// path and which names are the same are the registry's own answers (LookUpKey,
// NameIdentity), asked without changing anything, so that the record and a real load
// agree on every path and name: "NUMMER" after "Nummer" is the same key, "0\0x" the
// value "0", and a value set back to what it was is no change. The keys it opens in the
// registry are opened with the access asked for, so that a key the user may not write
// fails here as it would fail the load.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "registry_store.h"

namespace tw {

// One key or value whose state after the recorded writes differs from its state before.
struct RegistryChange {
    // The key's path from the root: its names as the first write spelled them (up to a
    // NUL), joined by single backslashes.
    std::string key;
    // The value's name as the first write spelled it (up to a NUL); none: the change is
    // that the key is created.
    std::optional<std::string> value;
    std::optional<RegistryData> before;  // none: there was no such value
    RegistryData after;
};

class RecordingRegistryStore final : public RegistryStore {
  public:
    // `registry` outlives this and is never written through it.
    explicit RecordingRegistryStore(RegistryStore& registry);
    ~RecordingRegistryStore() override;
    RecordingRegistryStore(const RecordingRegistryStore&) = delete;
    RecordingRegistryStore& operator=(const RecordingRegistryStore&) = delete;

    std::unique_ptr<RegistryKey> OpenKey(RegistryKey* from, const std::string& path,
                                         Access access) override;
    // A missing key is recorded as created, with each missing key above it.
    std::unique_ptr<RegistryKey> CreateKey(RegistryKey* from, const std::string& path) override;
    KeyLookup LookUpKey(RegistryKey* from, const std::string& path) override;
    // Fails: a rehearsal removes nothing.
    Removal DeleteEmptyKey(const std::string& path) override;
    std::u16string NameIdentity(std::string_view name) override;

    // Every key created and every value whose state now differs from its state before,
    // in the order of its first write, moved out of this store, which is empty
    // afterwards. Only these are held: a value written back to what it was keeps no text.
    std::vector<RegistryChange> TakeChanges();

  private:
    class Key;
    struct WrittenValue {
        std::string key;
        std::string name;
        std::optional<RegistryData> before;
        RegistryData after;
        bool unchanged = false;  // written back to what the registry holds: both let go
    };
    // A change in the order of first writes: a created key or a written value.
    struct Entry {
        bool isKey;
        std::size_t index;  // into createdKeys_ or values_
    };

    // The key names that `path` below `from` gives, and the keys' identities.
    std::vector<std::string> NamesOf(const Key* from, const std::string& path) const;
    std::u16string IdentityOf(const std::vector<std::string>& names);
    KeyLookup AskRegistry(const Key* from, const std::string& path,
                          const std::vector<std::string>& names);
    bool ExistedBefore(const std::u16string& identity, const std::string& path);
    void RecordCreated(const std::vector<std::string>& names);
    void RecordWrite(const Key& key, const std::string& name, std::uint32_t type,
                     std::string_view data);
    const WrittenValue* Written(const Key& key, const std::string& name);

    RegistryStore& registry_;
    std::map<std::u16string, bool> existedBefore_;  // keys asked about, by identity
    std::set<std::u16string> created_;
    std::vector<std::string> createdKeys_;
    std::map<std::pair<std::u16string, std::u16string>, std::size_t> valueIndex_;
    std::vector<WrittenValue> values_;
    std::vector<Entry> order_;
};

}  // namespace tw
