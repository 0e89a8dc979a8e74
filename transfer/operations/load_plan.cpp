// The rehearsal of a load, and the states before that a load or an undo will change.
#include "load_plan.h"

#include <memory>
#include <new>
#include <utility>

#include "exception.h"
#include "operations_messages.h"
#include "registry_messages.h"
#include "report_definition.h"
#include "report_transfer.h"

namespace tw {
namespace {

// Reads states as the registry keeps them, keeping the last key opened: the changes of
// a load lie key by key.
class StateReader {
  public:
    explicit StateReader(RegistryStore& registry) : registry_(registry) {}

    EntryState Value(const std::string& key, const std::string& name) {
        if (!key_ || openPath_ != key) {
            key_.reset();
            openPath_.clear();
            key_ = registry_.OpenKey(nullptr, key, RegistryStore::Access::Read);
            if (!key_) {
                // A key that is not there holds no value; one that does not open might.
                if (registry_.LookUpKey(nullptr, key) != KeyLookup::Missing) {
                    RaiseNotRead(name);
                }
                return EntryState{};
            }
            openPath_ = key;
        }
        EntryState state;
        switch (key_->ReadStoredValue(name, state.data)) {
            case ValueRead::Read:
                state.exists = true;
                return state;
            case ValueRead::Missing:
                return EntryState{};
            case ValueRead::Failed:
                break;
        }
        RaiseNotRead(name);
    }

    EntryState Key(const std::string& key) {
        openPath_.clear();  // the keys of an undo come after the values in them
        key_.reset();
        switch (registry_.LookUpKey(nullptr, key)) {
            case KeyLookup::Found:
                return EntryState{true, {}, true};
            case KeyLookup::Missing:
                return EntryState{};
            case KeyLookup::Refused:
                break;
        }
        throw ERegistryException(
            MessageWith(messages::kCouldNotReadKey, {key.substr(key.rfind('\\') + 1)}));
    }

  private:
    [[noreturn]] static void RaiseNotRead(const std::string& name) {
        throw ERegistryException(MessageWith(messages::kCouldNotGetData, {name}));
    }

    RegistryStore& registry_;
    std::string openPath_;
    std::unique_ptr<RegistryKey> key_;
};

// A key on the path to the report type's key, above it: "Software" up to "Settings".
bool AboveTypeKey(const std::string& key, ReportType type) {
    const std::string typeKey = TypeKeyPath(type);
    return key.size() < typeKey.size() && typeKey.compare(0, key.size(), key) == 0 &&
           typeKey[key.size()] == '\\';
}

std::string PropertiesKeyPath(ReportType type) {
    return TypeKeyPath(type) + "\\" + std::string(kPropertiesKeyName);
}

bool SameState(const EntryState& left, const EntryState& right) {
    return left.exists == right.exists && (!left.exists || left.data == right.data);
}

}  // namespace

std::size_t RehearseLoad(RegistryStore& registry, platform::FileSystem& files,
                         const std::string& fileName, ReportType type,
                         std::vector<RegistryChange>& changes, PropertiesKey propertiesKey) {
    RecordingRegistryStore recording(registry);
    const auto take = [&] {
        changes = recording.TakeChanges();
        std::erase_if(changes, [&](const RegistryChange& change) {
            return !change.value && AboveTypeKey(change.key, type);
        });
    };
    std::size_t lines = 0;
    try {
        if (propertiesKey == PropertiesKey::CreateWhereMissing) {
            // Where the registry refuses it, the load fails at its first slot as without.
            recording.CreateKey(nullptr, PropertiesKeyPath(type));
        }
        // Gone before the changes are taken: the entry of the last line holds its texts.
        lines = ReportTransfer(recording, files).LoadDefinition(fileName, type);
    } catch (const ENotReportDefinition&) {
        changes.clear();  // refused whole: nothing of it would be written
        throw;
    } catch (...) {
        take();
        throw;
    }
    take();
    return lines;
}

LoadPlan PlanLoad(RegistryStore& registry, platform::FileSystem& files, const std::string& fileName,
                  ReportType type, PropertiesKey propertiesKey) {
    try {
        std::vector<RegistryChange> rehearsed;
        LoadPlan plan;
        plan.lines = RehearseLoad(registry, files, fileName, type, rehearsed, propertiesKey);
        plan.changes.reserve(rehearsed.size());
        StateReader reader(registry);
        for (RegistryChange& each : rehearsed) {
            Change change{std::move(each.key), std::move(each.value), {}, {}};
            // A key among the changes is one the load creates. It is asked about again, so
            // that a key that exists is never recorded as made, to be removed by an undo.
            change.before =
                change.value ? reader.Value(change.key, *change.value) : reader.Key(change.key);
            if (!change.value && change.before.exists) {
                continue;
            }
            change.after = EntryState{true, std::move(each.after), !change.value.has_value()};
            plan.changes.push_back(std::move(change));
        }
        return plan;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

std::vector<Change> PlanUndo(RegistryStore& registry, const std::vector<Change>& recorded) {
    try {
        std::vector<Change> changes;
        StateReader reader(registry);
        for (auto entry = recorded.rbegin(); entry != recorded.rend(); ++entry) {
            EntryState now =
                entry->value ? reader.Value(entry->key, *entry->value) : reader.Key(entry->key);
            if (!SameState(now, entry->before)) {
                changes.push_back(Change{entry->key, entry->value, std::move(now), entry->before});
            }
        }
        return changes;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

}  // namespace tw
