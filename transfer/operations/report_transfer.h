// The save (registry -> file) and the load (file -> registry) of one report type's
// layout, over the working fields that the window owns.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "file_system.h"
#include "registry_accessor.h"
#include "report_entry.h"
#include "report_settings.h"
#include "text_file.h"

namespace tw {

// What a save found: whether the report type is set up for this user (its properties
// key exists). Where it is not, the file holds the 38 slots' defaults alone.
struct SaveResult {
    bool propertiesKeyFound = false;
};

// The warning of a save that found no properties key, for the command line (the window
// says it in its status text): "Nur Standardwerte gespeichert: Report-Typ Liste ist hier
// nicht eingerichtet."
std::string DefaultsOnlyWarning(ReportType type);

class ReportTransfer {
  public:
    // `store` is the registry the accessors open their keys in, `files` the files the
    // save and load reach; both outlive this object.
    explicit ReportTransfer(RegistryStore& store,
                            platform::FileSystem& files = platform::SystemFiles())
        : store_(store), files_(files), textFile_(files) {}

    // Writes the 38 slots of `type` with their entries' attributes to `fileName`.
    // An existing file is replaced only once every line is written; a failed save
    // leaves it as it was.
    SaveResult Save(const std::string& fileName, ReportType type);

    // Writes every line of `fileName` into the registry as a slot of `type` and the
    // attributes of its entry key. Each line is stored before the next is read;
    // nothing is undone after a failure. Returns the number of lines stored.
    // `beforeFirstWrite`, where given, runs once right before the first registry write:
    // once the first line is read, and only where the properties key is open (a load
    // that writes nothing never runs it). What it raises stops the load there.
    std::size_t Load(const std::string& fileName, ReportType type,
                     const std::function<void()>& beforeFirstWrite = {});

    // As Load, for a file that must be a layout file of this program
    // (report_definition.h): where it has lines and none is an entry line, raises
    // ENotReportDefinition once the last is read. Where a write fails before an entry
    // line was read, the rest is read for one: without, ENotReportDefinition is raised,
    // with one the write's failure. Against a recording store (the rehearsal) nothing is
    // written before the refusal.
    std::size_t LoadDefinition(const std::string& fileName, ReportType type);

    // Either raises EOutOfMemory where memory runs out, rather than going on with a
    // line or a text it could not hold.

    // The entry of the last slot or line handled.
    const ReportEntry& Entry() const noexcept { return entry_; }

  private:
    SaveResult SaveLines(const std::string& fileName, ReportType type);
    enum class EntryLines { Any, AtLeastOne };
    std::size_t LoadLines(const std::string& fileName, ReportType type,
                          const std::function<void()>& beforeFirstWrite, EntryLines entryLines);
    // Writes the entry of the line read into the registry.
    void StoreEntry(ReportType type);
    // Reads the rest of the file for an entry line; true also where it cannot be read on.
    bool EntryLineFollows();
    // The working fields of one save or load of `type`: its paths and two accessors
    // with no key open yet. EndTransfer lets go of the accessors and the file, as every
    // save and load must however it ends.
    void BeginTransfer(ReportType type);
    void EndTransfer() noexcept;

    RegistryStore& store_;
    platform::FileSystem& files_;
    // The working fields, in the order the window declares them.
    std::unique_ptr<RegistryAccessor> propertiesAccessor_;
    std::unique_ptr<RegistryAccessor> entryAccessor_;
    std::string basePath_;
    std::string propertiesPath_;
    std::string entryPath_;
    std::string typeSegment_;
    TextFile textFile_;
    ReportEntry entry_;
};

}  // namespace tw
