// The rehearsal registry: what the registry holds, with the writes of one run laid over it.
#include "recording_registry_store.h"

#include <cstdint>
#include <string_view>

#include "registry_limits.h"

namespace tw {

namespace {

// A name or path as the ANSI functions see it: up to its first NUL.
std::string_view AsSeen(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::string Joined(const std::vector<std::string>& names) {
    std::string path;
    for (const std::string& name : names) {
        path.append(path.empty() ? "" : "\\").append(name);
    }
    return path;
}

}  // namespace

// A key as this store hands it out: the registry's own key where it exists, none where
// only this record holds it.
class RecordingRegistryStore::Key final : public RegistryKey {
  public:
    Key(RecordingRegistryStore& owner, std::vector<std::string> names, std::u16string identity,
        std::unique_ptr<RegistryKey> real, bool writable)
        : owner_(owner),
          names_(std::move(names)),
          identity_(std::move(identity)),
          real_(std::move(real)),
          writable_(writable) {}

    const std::vector<std::string>& Names() const { return names_; }
    const std::u16string& Identity() const { return identity_; }
    RegistryKey* Real() const { return real_.get(); }

    bool QueryValueInfo(const std::string& name, std::uint32_t& type,
                        std::uint32_t& size) override {
        if (const WrittenValue* written = owner_.Written(*this, name)) {
            type = written->after.type;
            size = static_cast<std::uint32_t>(written->after.data.size());
            return true;
        }
        return real_ && real_->QueryValueInfo(name, type, size);
    }

    Fetch FetchValue(const std::string& name, std::uint32_t size, std::string& data) override {
        if (const WrittenValue* written = owner_.Written(*this, name)) {
            if (written->after.data.size() > size) {
                return Fetch::TooSmall;
            }
            data = written->after.data;
            return Fetch::Fetched;
        }
        return real_ ? real_->FetchValue(name, size, data) : Fetch::Failed;
    }

    // Refused where the registry refuses it, as far as the registry can be asked without
    // writing: a key opened for reading, a name too long for it.
    bool SetValue(const std::string& name, std::uint32_t type, std::string_view data) override {
        if (!writable_ || !RegistryTakesValueName(name) || data.size() > UINT32_MAX) {
            return false;
        }
        owner_.RecordWrite(*this, name, type, data);
        return true;
    }

    // A rehearsal changes nothing: it neither puts a value back nor removes one.
    ValueRead ReadStoredValue(const std::string&, RegistryData&) override {
        return ValueRead::Failed;
    }
    bool SetStoredValue(const std::string&, const RegistryData&) override { return false; }
    Removal DeleteValue(const std::string&) override { return Removal::Failed; }

  private:
    RecordingRegistryStore& owner_;
    std::vector<std::string> names_;  // from the root
    std::u16string identity_;
    std::unique_ptr<RegistryKey> real_;
    bool writable_;
};

RecordingRegistryStore::RecordingRegistryStore(RegistryStore& registry) : registry_(registry) {}

RecordingRegistryStore::~RecordingRegistryStore() = default;

std::vector<std::string> RecordingRegistryStore::NamesOf(const Key* from,
                                                         const std::string& path) const {
    std::vector<std::string> names;
    if (from != nullptr) {
        names = from->Names();
    }
    // Empty names (a doubled or trailing backslash) name no key of their own.
    const std::string_view seen = AsSeen(path);
    std::size_t begin = 0;
    while (begin <= seen.size()) {
        std::size_t end = seen.find('\\', begin);
        end = end == std::string_view::npos ? seen.size() : end;
        if (end > begin) {
            names.emplace_back(seen.substr(begin, end - begin));
        }
        begin = end + 1;
    }
    return names;
}

std::u16string RecordingRegistryStore::IdentityOf(const std::vector<std::string>& names) {
    std::u16string identity;
    for (const std::string& name : names) {
        identity.append(identity.empty() ? u"" : u"\\").append(registry_.NameIdentity(name));
    }
    return identity;
}

KeyLookup RecordingRegistryStore::AskRegistry(const Key* from, const std::string& path,
                                              const std::vector<std::string>& names) {
    if (from == nullptr || from->Real() != nullptr) {
        return registry_.LookUpKey(from == nullptr ? nullptr : from->Real(), path);
    }
    // Below a key that only this record holds nothing exists yet; the registry is asked
    // about the whole path, from the root, whether it would take it.
    return registry_.LookUpKey(nullptr, Joined(names)) == KeyLookup::Refused ? KeyLookup::Refused
                                                                             : KeyLookup::Missing;
}

bool RecordingRegistryStore::ExistedBefore(const std::u16string& identity,
                                           const std::string& path) {
    const auto known = existedBefore_.find(identity);
    if (known != existedBefore_.end()) {
        return known->second;
    }
    const bool existed = registry_.LookUpKey(nullptr, path) == KeyLookup::Found;
    existedBefore_.emplace(identity, existed);
    return existed;
}

void RecordingRegistryStore::RecordCreated(const std::vector<std::string>& names) {
    std::u16string identity;  // of the key names so far
    std::string path;
    for (const std::string& name : names) {
        identity.append(identity.empty() ? u"" : u"\\").append(registry_.NameIdentity(name));
        path.append(path.empty() ? "" : "\\").append(name);
        if (created_.count(identity) != 0 || ExistedBefore(identity, path)) {
            continue;
        }
        created_.insert(identity);
        // The key first: an entry in the order must always find what it names, also
        // where memory runs out in between.
        createdKeys_.push_back(path);
        order_.push_back(Entry{true, createdKeys_.size() - 1});
    }
}

std::unique_ptr<RegistryKey> RecordingRegistryStore::OpenKey(RegistryKey* from,
                                                             const std::string& path,
                                                             Access access) {
    const auto* fromKey = dynamic_cast<Key*>(from);
    if (from != nullptr && fromKey == nullptr) {
        return nullptr;  // not a key of this store
    }
    std::vector<std::string> names = NamesOf(fromKey, path);
    std::u16string identity = IdentityOf(names);
    const bool writable = access == Access::Full;
    if (fromKey == nullptr || fromKey->Real() != nullptr) {
        if (auto real =
                registry_.OpenKey(fromKey == nullptr ? nullptr : fromKey->Real(), path, access)) {
            return std::make_unique<Key>(*this, std::move(names), std::move(identity),
                                         std::move(real), writable);
        }
    }
    if (created_.count(identity) == 0 || AskRegistry(fromKey, path, names) == KeyLookup::Refused) {
        return nullptr;
    }
    return std::make_unique<Key>(*this, std::move(names), std::move(identity), nullptr, writable);
}

std::unique_ptr<RegistryKey> RecordingRegistryStore::CreateKey(RegistryKey* from,
                                                               const std::string& path) {
    const auto* fromKey = dynamic_cast<Key*>(from);
    if (from != nullptr && fromKey == nullptr) {
        return nullptr;
    }
    std::vector<std::string> names = NamesOf(fromKey, path);
    std::u16string identity = IdentityOf(names);
    if (fromKey == nullptr || fromKey->Real() != nullptr) {
        if (auto real = registry_.OpenKey(fromKey == nullptr ? nullptr : fromKey->Real(), path,
                                          Access::Full)) {
            return std::make_unique<Key>(*this, std::move(names), std::move(identity),
                                         std::move(real), true);
        }
    }
    // A key that exists but does not open for writing fails the registry's create too.
    if (AskRegistry(fromKey, path, names) != KeyLookup::Missing) {
        return nullptr;
    }
    if (created_.count(identity) == 0) {
        RecordCreated(names);
    }
    return std::make_unique<Key>(*this, std::move(names), std::move(identity), nullptr, true);
}

KeyLookup RecordingRegistryStore::LookUpKey(RegistryKey* from, const std::string& path) {
    const auto* fromKey = dynamic_cast<Key*>(from);
    if (from != nullptr && fromKey == nullptr) {
        return KeyLookup::Refused;
    }
    const std::vector<std::string> names = NamesOf(fromKey, path);
    const KeyLookup lookup = AskRegistry(fromKey, path, names);
    return lookup == KeyLookup::Missing && created_.count(IdentityOf(names)) != 0 ? KeyLookup::Found
                                                                                  : lookup;
}

Removal RecordingRegistryStore::DeleteEmptyKey(const std::string&) {
    return Removal::Failed;
}

std::u16string RecordingRegistryStore::NameIdentity(std::string_view name) {
    return registry_.NameIdentity(name);
}

const RecordingRegistryStore::WrittenValue* RecordingRegistryStore::Written(
    const Key& key, const std::string& name) {
    const auto found = valueIndex_.find({key.Identity(), registry_.NameIdentity(name)});
    if (found == valueIndex_.end() || values_[found->second].unchanged) {
        return nullptr;  // the registry's own answer stands
    }
    return &values_[found->second];
}

namespace {

// The value as the registry holds it now; none where there is none.
std::optional<RegistryData> StoredValue(RegistryKey* key, const std::string& name) {
    RegistryData value;
    if (key == nullptr || ReadWholeValue(*key, name, value.type, value.data) != ValueRead::Read) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// A value written back to what the registry holds is no change: its texts are let go at
// once, so that a load that changes little keeps little, and reads of it go to the
// registry again. It keeps its place in the order of first writes for a later write.
void RecordingRegistryStore::RecordWrite(const Key& key, const std::string& name,
                                         std::uint32_t type, std::string_view data) {
    RegistryData after{type, std::string(data)};
    std::pair<std::u16string, std::u16string> identity{key.Identity(),
                                                       registry_.NameIdentity(name)};
    WrittenValue* value = nullptr;
    if (const auto found = valueIndex_.find(identity); found != valueIndex_.end()) {
        value = &values_[found->second];
        if (value->unchanged) {
            value->before = StoredValue(key.Real(), name);
        }
        value->after = std::move(after);
    } else {
        values_.push_back(WrittenValue{Joined(key.Names()), std::string(AsSeen(name)),
                                       StoredValue(key.Real(), name), std::move(after)});
        order_.push_back(Entry{false, values_.size() - 1});
        valueIndex_.emplace(std::move(identity), values_.size() - 1);
        value = &values_.back();
    }
    value->unchanged = value->before == value->after;
    if (value->unchanged) {
        value->before.reset();
        value->after = RegistryData{};
    }
}

std::vector<RegistryChange> RecordingRegistryStore::TakeChanges() {
    std::vector<RegistryChange> changes;
    for (const Entry& entry : order_) {
        if (entry.isKey) {
            changes.push_back(RegistryChange{std::move(createdKeys_[entry.index]), std::nullopt,
                                             std::nullopt, RegistryData{}});
            continue;
        }
        WrittenValue& value = values_[entry.index];
        if (!value.unchanged) {
            changes.push_back(RegistryChange{std::move(value.key), std::move(value.name),
                                             std::move(value.before), std::move(value.after)});
        }
    }
    order_.clear();
    values_.clear();
    createdKeys_.clear();
    valueIndex_.clear();
    created_.clear();
    existedBefore_.clear();
    return changes;
}

}  // namespace tw
