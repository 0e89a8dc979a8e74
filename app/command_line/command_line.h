// The command line: how the program's command line splits into arguments, what the
// arguments ask for, and the texts the command-line mode prints. Portable (no
// <windows.h>), so that its tables also run natively.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "exception.h"
#include "report_settings.h"

namespace tw::app {

// Splits a command line into arguments by the rules of shell32's CommandLineToArgvW,
// the same for ANSI bytes and for UTF-16 (the line as the caller wrote it): the first
// argument (the program) ends at the first blank or, when it starts with a double
// quote, at the next double quote; the others are separated by blanks and tabs outside
// double quotes, where 2n backslashes before a double quote stand for n backslashes and
// 2n + 1 for n and a literal double quote, and three double quotes in a row give one
// literal double quote. Characters above 127 are plain characters, also those that look
// like a quote. The first element is the program; an empty line gives none.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

// What the arguments ask for.
struct CommandLineRequest {
    // Undo: take back what the newest undo record of the type holds. Compare: tell what
    // a load would change.
    enum class Action { Help, Save, Load, Undo, Compare };
    Action action = Action::Help;
    std::string fileName;  // exactly as given; empty: the standard stream
    ReportType type = ReportType::Table;
    bool quiet = false;  // no message on success
    bool backup = true;  // a load or undo keeps an undo record (not with /nobackup)
    // /type Alle: each report type from or into its own file in the folder `fileName`
    // (TypeFileIn); `type` is then of no account.
    bool allTypes = false;
    std::string logFile;  // /log: the file a line about the run is added to; empty: none
    // /once: a load applies the file only where this user has not had exactly its content
    // applied to the type by /once before (applied_once.h).
    bool once = false;
    // /create: a load or comparison creates the type's properties key where it is missing.
    bool create = false;
};

// Arguments that ask for nothing the program can do: an unknown switch, a missing file
// name or report type, an unknown report type, two actions or none, /nobackup with an
// action that keeps no record, /type Alle with /undo or with a standard stream, /once
// but with /load of a file, /create but with /load or /compare.
class EUsageError : public Exception {
  public:
    using Exception::Exception;
};

// Reads the arguments behind the program's name. Switches start with "/" or "-" and
// are case-insensitive; "/?", "-h" and "--help" ask for the usage, whatever else is
// given. Raises EUsageError, its message naming the problem.
CommandLineRequest ParseArguments(const std::vector<std::string>& arguments);

// The file that /log names in `arguments`, also where they are wrong in other ways, so
// that a call with a mistake is logged too; empty where no /log is followed by a name.
std::string LogFileNamed(const std::vector<std::string>& arguments);

// The usage text, lines ended by CR LF.
std::string_view UsageText();

// The one line a successful operation reports (without its line end): the report
// type, the file (or standard stream; for /undo the record undone) and the number of
// `lines` saved or loaded, or for /compare and /undo the number of `changes` (a load that
// changed nothing says so in place of its lines).
std::string SuccessMessage(const CommandLineRequest& request, std::size_t lines,
                           std::size_t changes);

// The line of a /once that finds the file's content applied to the type already:
// Übersprungen: "x.twr" -> Report-Typ Tabelle, schon angewendet.
std::string OnceSkippedMessage(const CommandLineRequest& request);

}  // namespace tw::app
