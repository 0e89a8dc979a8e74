// Making changes, and putting them back where one fails.
#include "registry_changes.h"

#include <memory>
#include <new>
#include <string_view>

#include "common_messages.h"
#include "registry_messages.h"

namespace tw {
namespace {

std::string LastName(const std::string& key) {
    const std::size_t separator = key.rfind('\\');
    return separator == std::string::npos ? key : key.substr(separator + 1);
}

bool IsAtOrBelow(const std::string& key, const std::string& parent) {
    return key.size() >= parent.size() && key.compare(0, parent.size(), parent) == 0 &&
           (key.size() == parent.size() || key[parent.size()] == '\\');
}

// What a change that failed reports, made (`back` false) or put back (true). A key that
// cannot be created fails as the load fails then: at the first value written in it or
// below it, which must be set there.
std::string FailureOf(const std::vector<Change>& changes, std::size_t at, bool back) {
    const Change& change = changes[at];
    const bool exists = back ? change.before.exists : change.after.exists;
    if (change.value) {
        return MessageWith(exists ? messages::kCouldNotSetData : messages::kCouldNotDeleteData,
                           {*change.value});
    }
    if (!exists) {
        return MessageWith(messages::kCouldNotDeleteKey, {LastName(change.key)});
    }
    if (back) {
        return MessageWith(messages::kCouldNotMakeKey, {LastName(change.key)});
    }
    for (std::size_t next = at + 1; next < changes.size(); ++next) {
        if (changes[next].value && IsAtOrBelow(changes[next].key, change.key)) {
            return MessageWith(messages::kCouldNotSetData, {*changes[next].value});
        }
    }
    return MessageWith(messages::kCouldNotMakeKey, {LastName(change.key)});
}

// Makes one change after another, keeping the last key opened for values, since most
// changes in a row lie in the same key.
class ChangeMaker {
  public:
    // `remakeKeys`: a value to bring back whose key is gone (the host removed it since)
    // gets its key made again, since the state before says the key existed.
    explicit ChangeMaker(RegistryStore& registry, bool remakeKeys = false)
        : registry_(registry), remakeKeys_(remakeKeys) {}

    // Brings the key or value of `change` to `target`. False where the registry refused;
    // `kept` where a key to remove holds more than the changes put there.
    bool Make(const Change& change, const EntryState& target, bool& kept) {
        kept = false;
        if (!change.value) {
            key_.reset();  // a key created or gone: what is open may be stale
            openPath_.clear();
            if (target.exists) {
                return registry_.CreateKey(nullptr, change.key) != nullptr;
            }
            const Removal removal = registry_.DeleteEmptyKey(change.key);
            kept = removal == Removal::NotEmpty;
            return removal != Removal::Failed;
        }
        RegistryKey* key = Open(change.key);
        if (!target.exists) {
            // No key, no value: nothing to remove.
            return key == nullptr ? registry_.LookUpKey(nullptr, change.key) == KeyLookup::Missing
                                  : key->DeleteValue(*change.value) != Removal::Failed;
        }
        if (key == nullptr && remakeKeys_ &&
            registry_.LookUpKey(nullptr, change.key) == KeyLookup::Missing &&
            registry_.CreateKey(nullptr, change.key) != nullptr) {
            key = Open(change.key);
        }
        if (key == nullptr) {
            return false;
        }
        return target.exact ? key->SetStoredValue(*change.value, target.data)
                            : key->SetValue(*change.value, target.data.type, target.data.data);
    }

  private:
    RegistryKey* Open(const std::string& path) {
        if (!key_ || openPath_ != path) {
            key_.reset();
            openPath_.clear();
            key_ = registry_.OpenKey(nullptr, path, RegistryStore::Access::Full);
            if (key_) {
                openPath_ = path;
            }
        }
        return key_.get();
    }

    RegistryStore& registry_;
    bool remakeKeys_;
    std::string openPath_;
    std::unique_ptr<RegistryKey> key_;
};

enum class Made { Yes, Refused, OutOfMemory };

// One change brought to `target`.
Made MakeOne(ChangeMaker& maker, const Change& change, const EntryState& target,
             std::vector<std::string>& keysKept) {
    try {
        bool kept = false;
        if (!maker.Make(change, target, kept)) {
            return Made::Refused;
        }
        if (kept) {
            keysKept.push_back(change.key);
        }
        return Made::Yes;
    } catch (const std::bad_alloc&) {
        return Made::OutOfMemory;
    }
}

struct Failed {
    std::size_t at;
    Made how;
};

std::string FailureOf(const std::vector<Change>& changes, const Failed& failed, bool back) {
    return failed.how == Made::OutOfMemory ? std::string(messages::kOutOfMemory)
                                           : FailureOf(changes, failed.at, back);
}

// Brings changes [0, count) back to their states before, in reverse order, as far as it
// goes; the first that could not be put back.
std::optional<Failed> PutBackFirst(RegistryStore& registry, const std::vector<Change>& changes,
                                   std::size_t count, std::vector<std::string>& keysKept) {
    std::optional<Failed> failed;
    ChangeMaker maker(registry, true);
    for (std::size_t at = count; at-- > 0;) {
        const Made made = MakeOne(maker, changes[at], changes[at].before, keysKept);
        if (made != Made::Yes && !failed) {
            failed = Failed{at, made};
        }
    }
    return failed;
}

}  // namespace

ApplyOutcome PutBack(RegistryStore& registry, const std::vector<Change>& changes) {
    ApplyOutcome outcome;
    if (const auto failed = PutBackFirst(registry, changes, changes.size(), outcome.keysKept)) {
        outcome.failure = FailureOf(changes, *failed, true);
    }
    return outcome;
}

ApplyOutcome ApplyChanges(RegistryStore& registry, const std::vector<Change>& changes,
                          ApplyMode mode) {
    ApplyOutcome outcome;
    std::optional<Failed> failed;
    {
        ChangeMaker maker(registry);
        for (std::size_t at = 0; at < changes.size(); ++at) {
            const Made made = MakeOne(maker, changes[at], changes[at].after, outcome.keysKept);
            if (made != Made::Yes && !failed) {
                failed = Failed{at, made};
                if (mode == ApplyMode::AllOrNothing) {
                    break;
                }
            }
        }
    }
    if (!failed) {
        return outcome;
    }
    // Put back before any message is made, copying nothing. A write the registry refused
    // changed nothing and is left as it is (putting it back might be refused alike); a
    // key it refused to make, or a change that ran out of memory half-way, is put back
    // too: removing a key that was not there before takes nothing away.
    std::optional<Failed> notPutBack;
    if (mode == ApplyMode::AllOrNothing) {
        outcome.keysKept.clear();
        const bool mayBeHalfMade =
            failed->how == Made::OutOfMemory || !changes[failed->at].value.has_value();
        notPutBack =
            PutBackFirst(registry, changes, failed->at + (mayBeHalfMade ? 1 : 0), outcome.keysKept);
    }
    outcome.failure = FailureOf(changes, *failed, false);
    if (notPutBack) {
        outcome.putBack = false;
        outcome.putBackFailure = FailureOf(changes, *notPutBack, true);
    }
    return outcome;
}

}  // namespace tw
