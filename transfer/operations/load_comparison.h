// What a load would change, told line by line before it is made (/compare). It is the
// load itself, run against a store that records its writes instead of making them
// (recording_registry_store.h), so that what it tells and what a load does cannot part.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "load_plan.h"
#include "recording_registry_store.h"
#include "registry_store.h"
#include "report_settings.h"

namespace tw {

// Runs the load of `fileName` into `type` against `registry` and changes nothing: not the
// registry, no file. Appends to `changes` one line (without its line end) for each key or
// value whose state the load would change, in the order of its first write. Where the
// load would fail, the changes before the failure are appended and the load's exception
// is raised. With CreateWhereMissing (/create) the load would create a missing properties
// key (load_plan.h), and its lines say so.
void CompareLoad(RegistryStore& registry, platform::FileSystem& files, const std::string& fileName,
                 ReportType type, std::vector<std::string>& changes,
                 PropertiesKey propertiesKey = PropertiesKey::MustExist);

// One change as its line, keys named relative to the report type's key:
//   Schlüssel "Nummer": neu
//   Wert "Properties" "0": "Nummer-1" -> "Nummer-2"
//   Wert "Nummer" "Bold": (fehlt) -> "1"            no such value before
//   Wert "Nummer" "Font": (kein Text) -> "Arial"    a value that is not REG_SZ
// A REG_SZ value is shown without its terminating NUL.
std::string ChangeLine(const RegistryChange& change, ReportType type);

// `text` in double quotes, written so that no text can end the quotes or the line early:
// \\ for a backslash, \" for a double quote, \r, \n and \t, and \xHH (two upper-case hex
// digits) for every other byte below 0x20 and for 0x7F; every other byte as it is
// (bytes from 0x80 are Windows-1252 characters, as in all our texts).
std::string QuotedText(std::string_view text);

}  // namespace tw
