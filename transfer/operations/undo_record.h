// An undo record: what one step of the program (a load, an undo) changes, with the state
// before of every key and value it changes, in a file of the program's own, so that the
// step can be undone (/undo) and, where it was killed half-way, put back by the next
// start. Not a .reg file: a double-click must not play an old record back outside the
// lock and out of order, and a .reg file cannot hold every name (one with a line feed).
//
// Lines of ASCII text ended by CR LF; every name and every byte string is written in hex
// (two capital hex digits a byte, nothing for none), so that any byte survives:
//   TW-ReportDef-Saver Rückgängig-Datei   what the file is: a file without it is not ours
//   Format 2
//   Typ Tabelle                            Tabelle, Liste or Einzel-Comic: the type of
//                                          the file's name, or the record is refused
//   Aktion Laden                           Laden or Rückgängig
//   Quelle <hex>                           the file loaded ("" for standard input), or
//                                          the record undone
//   Zeit 2024-05-01 09:05:07               the local time, for people
//   Rechner <hex>                          the computer that wrote it
//   Sitzung <number>                       its session (for people)
//   Prozess <id> <start>                   its process: the id and the process's start
//                                          time, which tell it from a later one of that id
//   Stand offen                            offen, fertig, zurück or teilweise, in 10
//                                          characters: rewritten in place as the step goes
//   Schlüssel <key> 0                      a key that did not exist before (1: it did)
//   Wert <key> <name> 0                    a value that did not exist before
//   Wert <key> <name> 1 <type> <data>      a value's type (decimal) and bytes before
//   Ende <number of entries>               the record is whole
// Keys are named relative to the report type's key ("" is that key itself; never one
// that begins with a backslash: nothing on a record lies outside its type's key); the
// bytes of
// a value are those the registry keeps (RegistryKey::ReadStoredValue). The entries
// stand in the order in which the step makes its changes; they are put back in reverse.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup_folder.h"
#include "process_origin.h"
#include "registry_changes.h"
#include "report_settings.h"

namespace tw {

enum class RecordAction { Load, Undo };

enum class RecordState {
    Open,        // the step is under way, or was killed: its changes may be half made
    Finished,    // every change is made: the step can be undone
    RolledBack,  // every change is put back: as if the step had never been
    Partial,     // a recovery put back what it could, not all: never applied by itself again
};

struct UndoRecordHeader {
    ReportType type = ReportType::Table;
    RecordAction action = RecordAction::Load;
    std::string source;  // the file loaded, or the record undone
    platform::LocalTime time;
    platform::ProcessOrigin origin;  // the computer, session and process that wrote it
    RecordState state = RecordState::Open;
};

// "Laden", "Rückgängig".
std::string_view ActionName(RecordAction action);

// The header's ten lines, and where in them the state's 10 characters begin.
std::string RecordHeaderText(const UndoRecordHeader& header, std::size_t& stateAt);
// The state as it stands in the header: always 10 characters.
std::string_view StateText(RecordState state);
// The line of one change: its key or value and the state before. Its key must lie at or
// below the report type's key (every change of a load does).
std::string RecordEntryLine(const Change& change, ReportType type);
std::string RecordEndLine(std::size_t entries);

// Reads a record line by line: the header's lines, then the entries, then the end line.
// Every line is checked before anything of it is taken: a key must lie at or below the
// type's key, names and paths must be ones the registry takes, and the type must be the
// one the file's name gives (where it gives one).
class RecordParser {
  public:
    RecordParser() = default;
    explicit RecordParser(std::optional<ReportType> typeOfName) : typeOfName_(typeOfName) {}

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
    // The number (from 1) of the first line that could not stand where it stood, or of
    // the line that is missing where the file ends early; 0 while every line could.
    std::size_t FirstWrongLine() const noexcept { return firstWrong_; }
    // Tells the parser the file has ended: a record without its end line is cut short.
    void End() noexcept;
    bool CutShort() const noexcept { return cutShort_; }
    const UndoRecordHeader& Header() const noexcept { return header_; }
    // The entries read so far: each change with its state before (after unknown), keys
    // from HKEY_CURRENT_USER.
    std::vector<Change>& Entries() noexcept { return entries_; }

  private:
    static constexpr std::size_t kHeaderLines = 10;
    bool TakeHeaderLine(std::string_view line);
    bool TakeEntry(std::string_view line);
    Verdict Wrong(Verdict verdict) noexcept;

    std::optional<ReportType> typeOfName_;
    Verdict verdict_ = Verdict::Going;
    std::size_t lines_ = 0;
    std::size_t firstWrong_ = 0;
    bool cutShort_ = false;
    std::size_t headerLines_ = 0;
    UndoRecordHeader header_;
    std::vector<Change> entries_;
};

}  // namespace tw
