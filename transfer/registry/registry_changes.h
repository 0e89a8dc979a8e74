// Changes to the registry that can be taken back: each key or value a step changes, with
// its state before and after, made in order and, where one of them fails, put back in
// reverse order to the state before, so that the registry holds all of the step or none
// of it. A load, an undo and the recovery of a killed step all go through here: keys
// created and removed, values set, restored and removed alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "registry_store.h"

namespace tw {

// A key's or a value's state: whether it exists and, for a value, its type and data.
struct EntryState {
    bool exists = false;
    RegistryData data;
    // True: `data` are the bytes as the registry keeps them (RegistryKey::ReadStoredValue),
    // written back exactly. False: ANSI text as a load writes it (RegistryKey::SetValue).
    bool exact = true;
};

struct Change {
    std::string key;                   // path from HKEY_CURRENT_USER, names joined by '\'
    std::optional<std::string> value;  // the value's name; none: the change is the key's
    EntryState before;
    EntryState after;
};

struct ApplyOutcome {
    // The message of the change that failed (the load's own where a load's change failed,
    // "Konnte Daten für '%s' nicht setzen"); none where every change was made.
    std::optional<std::string> failure;
    // Where one failed: whether every change made before it was put back; and where not,
    // the message of the first one that could not be.
    bool putBack = true;
    std::optional<std::string> putBackFailure;
    // Keys that were to go but stay, since they hold values or keys that the changes did
    // not make (someone else put them there): never removed with them.
    std::vector<std::string> keysKept;
};

enum class ApplyMode {
    AllOrNothing,   // stop at the first failure and put back what was made
    AsFarAsItGoes,  // make every change that can be made
};

// Makes each change's `after` state, in order: a key comes before the values in it and
// the keys below it where it is created, after them where it goes. Raises nothing for a
// registry that refuses: the outcome tells ("Zu wenig Arbeitsspeicher" where memory ran
// out). A value write the registry refused changed nothing, so it is not put back.
ApplyOutcome ApplyChanges(RegistryStore& registry, const std::vector<Change>& changes,
                          ApplyMode mode = ApplyMode::AllOrNothing);

// Brings each change back to its state before, in reverse order, as far as it goes
// (also where the changes were made only in part, by a step that was killed): the
// outcome's `failure` names the first change that could not be put back.
ApplyOutcome PutBack(RegistryStore& registry, const std::vector<Change>& changes);

}  // namespace tw
