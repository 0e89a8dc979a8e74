// The floors of the load and the save under Wine: the same advapi32 calls in the same
// order as ours, and nothing else. The load's floor reads the file's bytes and then
// writes entries that were taken apart beforehand; the save's floor reads every value
// as ours must (a query for type and size, then one for the data) and writes the
// composed lines to the file in one call.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "report_settings.h"

namespace tw::bench {

struct PreparedEntry {
    std::string position;
    std::string propertiesValue;
    std::string entryPath;
    std::vector<std::pair<const char*, std::string>> attributes;  // in the order written
};

// Takes the lines of `fileName` apart with ParseEntryLine, as the load of `type` uses them.
std::vector<PreparedEntry> PrepareEntries(const std::string& fileName, ReportType type);

void BareLoad(const std::string& fileName, ReportType type,
              const std::vector<PreparedEntry>& entries);

void BareSave(const std::string& fileName, ReportType type);

}  // namespace tw::bench
