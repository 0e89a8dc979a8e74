// What one run of the command line ended with, for the exit code and the log.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "command_line.h"

namespace tw::app {

struct RunOutcome {
    int exitCode = 0;
    // The line the run reported: its success line (also where /q kept it off standard
    // error) or its failure's text, without a line end.
    std::string message;
    // The changes a load made or a comparison found; none for a save or a usage error.
    std::optional<std::size_t> changes;
    // A report type that /type Alle skipped (its file is missing): it ran nothing, has
    // no exit code of its own and does not count for the call's; the log says so.
    bool skipped = false;
};

// One report type's run: the request as it ran (with /type Alle, the type's own file),
// and its outcome.
struct TypeRun {
    CommandLineRequest request;
    RunOutcome outcome;
};

}  // namespace tw::app
