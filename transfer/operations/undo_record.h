// An undo record: what one step of the program (a load, an undo) changes, with the state
// before of every key and value it changes, in a file of the program's own, so that the
// step can be undone (/undo) and, where it was killed half-way, put back by the next
// start. Not a .reg file: a double-click must not play an old record back outside the
// lock and out of order, and a .reg file cannot hold every name (one with a line feed).
//
// Lines of ASCII text ended by CR LF; every name and every byte string is written in hex
// (two capital hex digits a byte, nothing for none), so that any byte survives:
//   TW-ReportDef-Saver Rückgängig-Datei   what the file is: a file without it is not ours
//   Format 1
//   Typ Tabelle                            Tabelle, Liste or Einzel-Comic
//   Aktion Laden                           Laden or Rückgängig
//   Quelle <hex>                           the file loaded ("" for standard input), or
//                                          the record undone
//   Zeit 2024-05-01 09:05:07               the local time, for people
//   Stand offen                            offen, fertig or zurück, in 8 characters:
//                                          rewritten in place as the step goes on
//   Schlüssel <key> 0                      a key that did not exist before (1: it did)
//   Wert <key> <name> 0                    a value that did not exist before
//   Wert <key> <name> 1 <type> <data>      a value's type (decimal) and bytes before
//   Ende <number of entries>               the record is whole
// Keys are named relative to the report type's key ("" is that key itself); the bytes of
// a value are those the registry keeps (RegistryKey::ReadStoredValue). The entries
// stand in the order in which the step makes its changes; they are put back in reverse.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "backup_folder.h"
#include "registry_changes.h"
#include "report_settings.h"

namespace tw {

enum class RecordAction { Load, Undo };

enum class RecordState {
    Open,        // the step is under way, or was killed: its changes may be half made
    Finished,    // every change is made: the step can be undone
    RolledBack,  // every change is put back: as if the step had never been
};

struct UndoRecordHeader {
    ReportType type = ReportType::Table;
    RecordAction action = RecordAction::Load;
    std::string source;  // the file loaded, or the record undone
    platform::LocalTime time;
    RecordState state = RecordState::Open;
};

// "Laden", "Rückgängig".
std::string_view ActionName(RecordAction action);

// The header's seven lines, and where in them the state's 8 characters begin.
std::string RecordHeaderText(const UndoRecordHeader& header, std::size_t& stateAt);
// The state as it stands in the header: always 8 characters.
std::string_view StateText(RecordState state);
// The line of one change: its key or value and the state before. Its key must lie at or
// below the report type's key (every change of a load does).
std::string RecordEntryLine(const Change& change, ReportType type);
std::string RecordEndLine(std::size_t entries);

// Reads a record line by line: the header's lines, then the entries, then the end line.
class RecordParser {
  public:
    enum class Verdict {
        Going,    // the lines so far could begin a record
        Whole,    // the end line came, with the number of entries before it
        Broken,   // a line that cannot stand there: cut short or changed
        NotOurs,  // the first lines are not those of a record
    };

    // Takes the next line (without its line end). After Whole, any further line breaks it.
    Verdict Take(std::string_view line);
    Verdict Current() const noexcept { return verdict_; }
    bool HeaderRead() const noexcept { return headerLines_ == kHeaderLines; }
    const UndoRecordHeader& Header() const noexcept { return header_; }
    // The entries read so far: each change with its state before (after unknown), keys
    // from HKEY_CURRENT_USER.
    std::vector<Change>& Entries() noexcept { return entries_; }

  private:
    static constexpr std::size_t kHeaderLines = 7;
    bool TakeHeaderLine(std::string_view line);
    bool TakeEntry(std::string_view line);

    Verdict verdict_ = Verdict::Going;
    std::size_t headerLines_ = 0;
    UndoRecordHeader header_;
    std::vector<Change> entries_;
};

}  // namespace tw
