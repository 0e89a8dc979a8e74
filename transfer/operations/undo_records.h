// The undo records of one user, each the state before of one step (undo_record.h), in
//   <local application
//   data>\TW-ReportDef-Saver\Sicherungen\<Typ>_<NNNNNN>_<JJJJ-MM-TT>_<hh-mm-ss>.twu
// The local folder (%LOCALAPPDATA%), never the roaming one: that may be redirected to a
// server and shared by sessions on other computers, each with a registry of its own.
// <Typ> is the window's name of the type (Tabelle, Liste, Einzel-Comic). NNNNNN is one
// more than the highest number of that type (six digits, more once it outgrows them):
// the newest record is the one of the highest number, whatever the clock said; the
// local time in the name is there for people. A record is made new (CREATE_NEW) under
// the instance lock, so that no two instances ever take one name, and written whole and
// flushed before the step's first registry write. After each step the newest 20 records
// of its type are kept; only names of the pattern for that type are ever removed. A
// record that fails its checks is set aside under a name that is no record's
// (<name>.abgelehnt), never removed.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup_folder.h"
#include "exception.h"
#include "file_system.h"
#include "instance_lock.h"
#include "process_origin.h"
#include "registry_changes.h"
#include "report_settings.h"
#include "undo_record.h"

namespace tw {

// A record or its folder that could not be written, found or read; the message names
// the file or folder and the reason.
class ERecordError : public Exception {
  public:
    using Exception::Exception;
};

inline constexpr std::size_t kRecordsKept = 20;

// Where the records lie, what time it is and who writes them. The program's are the
// user's local application-data folder, the local clock and this process
// (UserRecordPlace); a test points them at a scratch folder, a clock and processes of its
// own.
struct RecordPlace {
    // The folder below which TW-ReportDef-Saver\Sicherungen lies (it must exist); asked
    // at each use, never before. Raises ERecordError where there is none.
    std::function<std::string()> applicationData;
    std::function<platform::LocalTime()> now;
    std::function<platform::ProcessOrigin()> origin = platform::ThisProcessOrigin;
    std::function<bool(const platform::ProcessOrigin&)> stillRunning = platform::StillRunning;
};

// The local application-data folder: LOCALAPPDATA from the environment; where that is
// missing or empty, the one `shellFolder` gives (the shell, loaded only then); in the
// ANSI code page exactly (platform::AnsiPathName). Raises ERecordError where neither
// names one, or the one named has no name in the ANSI code page.
std::string ApplicationDataFolder(const std::optional<std::u16string>& environment,
                                  const std::function<std::optional<std::u16string>()>& shellFolder,
                                  const platform::PathNameConversion& conversion = {});

RecordPlace UserRecordPlace();

std::string RecordFileName(ReportType type, unsigned long long number,
                           const platform::LocalTime& time);
// The number of a name that follows the pattern for `type`; none for any other name.
std::optional<unsigned long long> RecordNumber(std::string_view name, ReportType type);
// The highest number the pattern takes (18 digits): no record is made beyond it.
inline constexpr unsigned long long kHighestRecordNumber = 999'999'999'999'999'999ull;
// The type whose pattern the last part of `name` follows; none where it follows none.
std::optional<ReportType> RecordType(std::string_view name);

// The record of the step under way, held open so that its state can be rewritten.
class OpenRecord {
  public:
    OpenRecord(platform::FileSystem& files, std::string name, platform::FileHandle file,
               std::size_t stateAt);
    OpenRecord(const OpenRecord&) = delete;
    OpenRecord& operator=(const OpenRecord&) = delete;
    ~OpenRecord();

    const std::string& Name() const noexcept { return name_; }
    // Rewrites the state in place and flushes it to the disk. Raises ERecordError.
    void Mark(RecordState state);
    // Lets the file go (Windows removes no file that is held open).
    void Close() noexcept;

  private:
    platform::FileSystem& files_;
    std::string name_;
    platform::FileHandle file_;
    std::size_t stateAt_;
};

// A record read whole: each entry a change with its state before, keys from
// HKEY_CURRENT_USER.
struct UndoRecord {
    UndoRecordHeader header;
    std::vector<Change> entries;
};

// Why a record that `parser` read is refused, naming the file and its first wrong line:
// not a record of ours, cut short, or a line that cannot stand where it stands.
std::string RecordRefusal(const std::string& name, const RecordParser& parser);

class UndoRecords {
  public:
    // `files` outlives this.
    UndoRecords(platform::FileSystem& files, RecordPlace place);

    // TW-ReportDef-Saver\Sicherungen below the application-data folder.
    std::string Folder();
    // The full names of the records of `type`, the highest number first; none where the
    // folder is missing. Raises ERecordError where it cannot be listed.
    std::vector<std::string> NewestFirst(ReportType type);

    // Writes the record of a step about to make `changes` (folders made as needed): the
    // next number of `type`, marked open, flushed to the disk, and held open. Raises
    // ERecordError (also where the type's numbers are used up); nothing is left of a
    // record that failed.
    std::unique_ptr<OpenRecord> Create(const InstanceLock& lock, ReportType type,
                                       RecordAction action, const std::string& source,
                                       const std::vector<Change>& changes);

    // Reads the record `name` line by line into a parser that knows the type of the name:
    // its header (`headerOnly`) or all of it. The parser tells what it found; ERecordError
    // is raised only where the file cannot be read.
    RecordParser Parse(const std::string& name, bool headerOnly);
    // Reads a record's header, or the whole record. Raises ERecordError naming it where
    // it cannot be read, is not a record of ours, or (Read) is not whole; the message
    // names the first wrong line.
    UndoRecordHeader ReadHeader(const std::string& name);
    UndoRecord Read(const std::string& name);
    // Rewrites the state of a record that another step left (killed, or not removed).
    void Mark(const InstanceLock& lock, const std::string& name, RecordState state);
    void Remove(const InstanceLock& lock, const std::string& name);
    // Moves a record that failed its checks out of the way, to a name that is no record's
    // (<name>.abgelehnt, or <name>.2.abgelehnt ... where that is taken), and returns that
    // name. Raises ERecordError where it cannot be moved.
    std::string SetAside(const InstanceLock& lock, const std::string& name);
    // Who writes records here, and whether the writer of a record still runs.
    platform::ProcessOrigin Origin() const { return place_.origin(); }
    bool StillRunning(const platform::ProcessOrigin& origin) const {
        return place_.stillRunning(origin);
    }
    // Removes the records of `type` beyond the newest 20. What cannot be listed or
    // removed now is left for the next step.
    void Prune(const InstanceLock& lock, ReportType type) noexcept;

    // The record that an undo of `type` applies: of the highest number, passing over those
    // put back (rolled back); none where there is none. For the window and /undo.
    std::optional<std::string> NewestToUndo(ReportType type);

  private:
    struct Numbered {
        unsigned long long number;
        std::string name;
    };
    std::vector<Numbered> Listed(const std::string& folder, ReportType type);
    [[noreturn]] void Raise(const std::string& name, int code) const;

    platform::FileSystem& files_;
    RecordPlace place_;
};

}  // namespace tw
