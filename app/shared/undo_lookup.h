// What the window asks of the undo records without changing anything: whether Rückgängig
// has a step to undo for a report type, and, after an undo, which load's state it brought
// back. Both read the folder and a record's header or a few, which costs little, and
// run without the lock: a record that changes meanwhile only makes the answer late, and
// the undo itself runs under the lock and says what it finds.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "report_settings.h"
#include "undo_records.h"

namespace tw::app {

// What an undo brought back, found by following the records it undid back to the load
// they began with.
struct UndoneLoad {
    bool before = true;  // the state before that load; false: after it (an undo undone)
    std::string source;  // the file loaded ("" for standard input)
};

// Whether Rückgängig can undo something of `type`: a record not put back, or one that
// cannot be read (a click then says why). False where the folder cannot be named or
// listed, or holds no record of `type`.
bool HasStepToUndo(UndoRecords& records, ReportType type) noexcept;

// Follows `record`, the one an undo applied, back through the undos it undid to the load
// they began with: each undo undone turns "before" into "after" and back. `header` reads
// a record's header and raises ERecordError where it cannot. None where a record on the
// way is gone (only the newest 20 are kept) or cannot be read.
std::optional<UndoneLoad> TraceUndone(
    const std::string& record, const std::function<UndoRecordHeader(const std::string&)>& header);

}  // namespace tw::app
