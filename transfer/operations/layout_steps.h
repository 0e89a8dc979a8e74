// The steps that change a report type's layout, each whole or not at all: a load and an
// undo. Each first knows everything it will change (load_plan.h) and has written nothing
// when that fails; then keeps the state before of what it will change in an undo record,
// written whole and flushed (undo_records.h); then makes the changes, and where the
// registry refuses one, puts back those made, so that the registry is as before; and
// then has the registry write the type's key to the disk; and only then marks its record
// finished. A step that changes nothing writes nothing and keeps no record. A step
// killed half-way is put back by the next one that holds the lock, before anything else
// (RecoverKilledSteps), and that is a step of its own: an undo right after it goes no
// further back.
//
// Everything here runs under the instance lock, which the caller holds for the life of
// a LayoutSteps.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "exception.h"
#include "file_system.h"
#include "instance_lock.h"
#include "load_plan.h"
#include "registry_store.h"
#include "report_settings.h"
#include "undo_records.h"

namespace tw {

// Where a step keeps the state before of what it changes.
enum class RecordPolicy {
    Required,  // in a record, or the step is not made
    InMemory,  // in memory only: a failed write is still put back, a kill is not
};

// A step that was killed half-way, as the next start found it.
struct RecoveredStep {
    enum class How {
        PutBack,   // every key and value is back: the record is removed
        Partial,   // put back as far as it went: the record is marked so, never applied
                   // by itself again
        SetAside,  // its record failed its checks: applied not at all, moved out of the way
        Failed,    // its record could not be read or marked: nothing more done
    };
    ReportType type = ReportType::Table;
    RecordAction action = RecordAction::Load;
    std::string source;  // the file loaded, or the record undone
    std::vector<std::string> keysKept;
    How how = How::PutBack;
    std::string record;  // the record: where it lies now; Failed: the folder of records,
                         // or none where that could not be looked through
    std::string reason;  // Partial: what was not put back; SetAside, Failed: why
};

struct StepResult {
    std::string source;                 // the file loaded, or the record undone
    std::size_t lines = 0;              // the lines a load read
    std::size_t changes = 0;            // the keys and values changed; 0: nothing written
    std::optional<std::string> record;  // the record kept; none where none
    // Keys to remove that stay since they hold what someone else put there (relative to
    // the report type's key).
    std::vector<std::string> keysKept;
    // An undo that found its type's killed step put back by this start, just before: the
    // recovery was the step, and the undo went no further.
    std::optional<RecoveredStep> recovery;
};

// A record that the step required and could not write: nothing was changed. The message
// names the file or folder and the reason.
class ERecordNotKept : public ERecordError {
  public:
    using ERecordError::ERecordError;
};

// A step whose writes failed part-way. The message is that of the failing write, the
// load's own ("Konnte Daten für '%s' nicht setzen"). Where everything made before it was
// put back, PutBack() is true and the registry is as before the step; where not, the
// message says so and names the record that holds the state before.
class EStepFailed : public ERegistryException {
  public:
    EStepFailed(std::string message, bool putBack)
        : ERegistryException(std::move(message)), putBack_(putBack) {}
    bool PutBack() const noexcept { return putBack_; }

  private:
    bool putBack_;
};

// What the user is told of a step put back (or not), and of a key that stayed (each one
// line):
//   Abgebrochenes Laden von "x.twr" zurückgenommen: Report-Typ Tabelle ist wie vorher.
//   Schlüssel "Neu" bleibt: Er enthält, was nicht von hier stammt.
std::string RecoveredStepMessage(const RecoveredStep& step);
std::string KeptKeyMessage(const std::string& relativeKey);

class LayoutSteps {
  public:
    // All outlive this; `lock` is held for its whole life.
    LayoutSteps(const InstanceLock& lock, RegistryStore& registry, platform::FileSystem& files,
                UndoRecords& records);

    // Puts back each step that was killed half-way, as its record holds it, and removes
    // the record: for each report type, the newest record where it is still open (every
    // step under the lock runs this first, so no other can be), written by this computer
    // and by a process that is gone; a record of another computer, or of a process still
    // running, is left alone and stops nothing. A record that fails its checks (cut short
    // while it was written, damaged, another type's) is applied not at all and set aside.
    // What cannot be put back in full is marked so and never applied by itself again.
    // Nothing is done where there is no folder for records. Raises nothing for a type
    // whose recovery fails: the result tells, and the other types and the step go on.
    std::vector<RecoveredStep> RecoverKilledSteps();

    // Loads `fileName` into `type`. Raises what the load raises where the file cannot be
    // read whole or the load would fail (nothing written), ERecordNotKept where a record
    // is required and cannot be written (nothing written), EStepFailed where a write
    // fails.
    // With CreateWhereMissing (/create) a missing properties key is made as part of the
    // step, and an undo removes it again with the report type's key where that was made
    // too, never a key above it (load_plan.h).
    StepResult Load(const std::string& fileName, ReportType type, RecordPolicy policy,
                    PropertiesKey propertiesKey = PropertiesKey::MustExist);

    // Brings back what the newest record of `type` holds (UndoRecords::NewestToUndo),
    // keeping a record of its own, so that another undo returns. Where RecoverKilledSteps
    // put back a step of `type` just before, that was the step: nothing more is undone
    // (the result's `recovery`). Raises Exception "Keine Sicherung für Report-Typ %s"
    // where there is none, ERecordError where it cannot be read whole or is not ours
    // (nothing written; the message names the file and its first wrong line), and as
    // Load.
    StepResult Undo(ReportType type, RecordPolicy policy);

  private:
    std::optional<RecoveredStep> RecoverNewest(ReportType type);
    RecoveredStep PutBackKilled(const std::string& name, ReportType type, RecordParser& record);
    RecoveredStep SetAside(const std::string& name, ReportType type, const RecordParser& record);
    // Has the registry write the type's key (and what lies below it) to the disk.
    bool FlushType(ReportType type) noexcept;
    StepResult Make(ReportType type, RecordAction action, const std::string& source,
                    const std::vector<Change>& changes, RecordPolicy policy);
    [[noreturn]] void PutBackAfterMark(const std::vector<Change>& changes, OpenRecord& record,
                                       const std::string& reason);
    void Drop(OpenRecord& record) noexcept;

    const InstanceLock& lock_;
    RegistryStore& registry_;
    platform::FileSystem& files_;
    UndoRecords& records_;
    std::vector<RecoveredStep> recovered_;  // by this start's RecoverKilledSteps
};

}  // namespace tw
