// /type Alle: one request run for each report type, each with its own file in one
// folder. Portable; the run itself, the files and the streams come from the caller.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "report_settings.h"
#include "run_outcome.h"

namespace tw::app {

// The file of `type` in `folder`: "Tabelle.twr", "Liste.twr" or "Einzel-Comic.twr",
// joined with a backslash unless the folder ends in one (or in "/"), or is a drive alone
// ("C:" names the drive's working folder, so "C:Liste.twr" is the file in it).
std::string TypeFileIn(std::string_view folder, ReportType type);

// The line on standard output in front of a report type's comparison, CR LF ended.
std::string TypeHeading(ReportType type);

// What RunEachType needs of the program.
class EachTypeRunner {
  public:
    virtual ~EachTypeRunner() = default;
    // False only where the file is known to be missing: a file or folder not found.
    virtual bool FileExists(const std::string& name) = 0;
    // Runs one request for one report type, reporting on the streams as usual. /undo
    // names in `request` the file it took back.
    virtual RunOutcome Run(CommandLineRequest& request) = 0;
    virtual void WriteOutput(std::string_view text) = 0;
    virtual void WriteError(std::string_view text) = 0;
};

// Runs `request` once, or with /type Alle once for each report type in the window's
// order. /save writes all three files; /load and /compare take each file that exists,
// name each missing one on standard error, and fail where none exists at all; each
// comparison's lines follow TypeHeading. Returns each type's run, a skipped one too
// (RunOutcome::skipped, with the message it showed), in order; a failure for the folder
// as a whole counts as a run of its own, behind them.
std::vector<TypeRun> RunEachType(const CommandLineRequest& request, EachTypeRunner& runner);

// The exit code of all the runs together: the worst, 1 before 3 before 0; a skipped
// type does not count.
int WorstExitCode(const std::vector<TypeRun>& runs);

}  // namespace tw::app
