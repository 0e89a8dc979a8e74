// The window's look-ups in the undo records.
#include "undo_lookup.h"

namespace tw::app {

bool HasStepToUndo(UndoRecords& records, ReportType type) noexcept {
    try {
        return records.NewestToUndo(type).has_value();
    } catch (const ERecordError&) {
        // A record that cannot be read stands in the way of every undo: the button stays
        // so that a click names it. Only a folder that cannot be listed has none.
        try {
            return !records.NewestFirst(type).empty();
        } catch (...) {
            return false;
        }
    } catch (...) {
        return false;
    }
}

std::optional<UndoneLoad> TraceUndone(
    const std::string& record, const std::function<UndoRecordHeader(const std::string&)>& header) {
    UndoneLoad undone;
    std::string name = record;
    // Each step back is one record older: no chain is longer than the records kept.
    for (std::size_t step = 0; step <= kRecordsKept; ++step) {
        UndoRecordHeader read;
        try {
            read = header(name);
        } catch (const ERecordError&) {
            return std::nullopt;
        }
        if (read.action == RecordAction::Load) {
            undone.source = read.source;
            return undone;
        }
        undone.before = !undone.before;
        name = read.source;
    }
    return std::nullopt;
}

}  // namespace tw::app
