// What a load or an undo will change, known before anything is changed.
//
// A load's plan is the load itself run against a store that records its writes instead
// of making them (recording_registry_store.h), the rehearsal that /compare shows: it reads
// the whole file and the registry and writes nothing, and a load that would fail fails
// here, with the same message. What it would change is then read as the registry keeps
// it (RegistryKey::ReadStoredValue), so that the state before can be put back exactly.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "file_system.h"
#include "recording_registry_store.h"
#include "registry_changes.h"
#include "registry_store.h"
#include "report_settings.h"

namespace tw {

// Whether a load may create the report type's properties key where it is missing, with
// the missing keys above it (/create). Without, a load writes only into a layout that the
// host has made: a missing properties key fails it at its first slot.
enum class PropertiesKey { MustExist, CreateWhereMissing };

// Runs the load of `fileName` into `type` against a recording store over `registry` and
// changes nothing. Returns the number of lines; `changes` gets every key and value whose
// state the load would change, in the order of its first write (a key before the values
// in it), also where the load fails: then those before the failure, and the load's
// exception is raised. Of the keys that CreateWhereMissing makes, only those from the
// report type's own key down are changes of the load: the keys above it ("Settings" and
// its parents) are shared with the host's other settings; they are made with the type's
// key and stay, also where the load is taken back. A file with lines and no entry line
// raises ENotReportDefinition (report_definition.h), with no changes.
std::size_t RehearseLoad(RegistryStore& registry, platform::FileSystem& files,
                         const std::string& fileName, ReportType type,
                         std::vector<RegistryChange>& changes,
                         PropertiesKey propertiesKey = PropertiesKey::MustExist);

struct LoadPlan {
    std::size_t lines = 0;  // the lines the load read
    // In the order of first writes; each value's state before exact, its state after the
    // ANSI text the load writes; each key created.
    std::vector<Change> changes;
};

// The rehearsal, and the state before of each change. Raises what the load raises, or
// "Konnte Daten für '%s' nicht holen" where a value cannot be read exactly; writes nothing.
LoadPlan PlanLoad(RegistryStore& registry, platform::FileSystem& files, const std::string& fileName,
                  ReportType type, PropertiesKey propertiesKey = PropertiesKey::MustExist);

// What undoing a step comes to: for each key and value of its record (`recorded`, each
// with its state before the step), in reverse order, its state now against that one;
// only those that differ, each to be brought back exactly. Raises as PlanLoad where a
// state now cannot be read.
std::vector<Change> PlanUndo(RegistryStore& registry, const std::vector<Change>& recorded);

}  // namespace tw
