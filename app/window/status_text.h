// The status text under the window's buttons: what the last action did, in plain words.
// Each text is a few fixed words around at most one file name. The label holds two
// lines; where the whole text would not fit them, the name gives way: first shortened in
// the middle ("Vorl...en.twr"), then left out.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout_steps.h"
#include "report_settings.h"
#include "report_transfer.h"
#include "undo_lookup.h"

namespace tw::app {

struct StatusText {
    std::string before;       // the words before the name; the whole text where there is none
    std::string name;         // a file's name without its folder; empty for none
    std::string after;        // the words after the name
    std::string withoutName;  // the text where not even a shortened name fits

    bool operator==(const StatusText&) const = default;
};

// The text to show, the longest that `fits`: the whole, else the name shortened in the
// middle as little as needed, else the text without the name.
std::string FittedText(const StatusText& status,
                       const std::function<bool(const std::string&)>& fits);

// `name` with its middle replaced by "...", keeping `keep` of its characters: the end
// keeps the larger half, so that the extension stays. A name of `keep` characters or
// fewer stays whole.
std::string ShortenedInMiddle(std::string_view name, std::size_t keep);

// The last part of a path: what follows its last "\", "/" or drive colon.
std::string_view LastPart(std::string_view path);

// After Speichern of `type` into `fileName` ("" is standard output).
StatusText SavedStatus(const std::string& fileName, ReportType type, const SaveResult& saved);

// After Laden into `type` with `policy` (Required: a record was kept; InMemory: the user
// chose to load without one).
StatusText LoadedStatus(ReportType type, const StepResult& loaded, RecordPolicy policy);

// After Rückgängig of `type`: `undone` is what the records say, none where they no longer
// tell.
StatusText UndoneStatus(ReportType type, const StepResult& result,
                        const std::optional<UndoneLoad>& undone, RecordPolicy policy);

// After a failed Speichern: the file may or may not be there; nothing says more.
StatusText SaveFailedStatus();

// After a Laden or Rückgängig that changed nothing because it failed (everything written
// put back), or that the user declined without a record.
StatusText NothingChangedStatus();

// After a Laden or Rückgängig whose writes failed and could not all be put back:
// `recordKept` where a record holds the state before, which the next start brings back.
StatusText PartlyChangedStatus(ReportType type, bool recordKept);

// After a start that put back steps that were killed half-way.
StatusText RecoveredStatus(const std::vector<RecoveredStep>& recovered);

// After a folder was dropped onto the window: it is not taken as the file name.
StatusText FolderNotTakenStatus(const std::string& folder);

}  // namespace tw::app
