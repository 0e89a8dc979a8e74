// One request for each report type.
#include "each_type.h"

#include <array>

#include "command_line_messages.h"
#include "exit_codes.h"

namespace tw::app {
namespace {

// The order here is the order in which the types run, their headings appear and their entries
// reach the log.
constexpr std::array<ReportType, 3> kEveryType{ReportType::Table, ReportType::List,
                                               ReportType::Comic};

// How bad an exit code is: a failure outweighs changes found, which outweigh none.
int Badness(int exitCode) {
    switch (exitCode) {
        case kExitDone:
            return 0;
        case kExitChanges:
            return 1;
        // Any code other than these two ranks as a failure, so a new exit code counts as worst
        // until it gets its own case.
        default:
            return 2;
    }
}

std::string MissingTypeMessage(const CommandLineRequest& request) {
    return MessageWith(messages::kTypeSkipped, {OptionName(request.type), request.fileName});
}

std::string NoTypeFileMessage(const std::string& folder) {
    return MessageWith(messages::kNoTypeFile, {folder});
}

}  // namespace

std::string TypeFileIn(std::string_view folder, ReportType type) {
    std::string name(folder);
    // "C:" stays without a backslash: "C:Tabelle.twr" is relative to that drive's current folder,
    // "C:\Tabelle.twr" would be in its root.
    const bool driveAlone = name.size() == 2 && name[1] == ':';
    if (!name.empty() && name.back() != '\\' && name.back() != '/' && !driveAlone) {
        name += '\\';
    }
    return name + std::string(OptionName(type)) + ".twr";
}

std::string TypeHeading(ReportType type) {
    return MessageWith(messages::kTypeHeading, {OptionName(type)}) + "\r\n";
}

std::vector<TypeRun> RunEachType(const CommandLineRequest& request, EachTypeRunner& runner) {
    if (!request.allTypes) {
        // The runner may rewrite its request (an undo puts the record's name into fileName), so it
        // gets a copy, which is then returned for the log.
        CommandLineRequest one = request;
        RunOutcome outcome = runner.Run(one);
        return {TypeRun{std::move(one), std::move(outcome)}};
    }
    const bool save = request.action == CommandLineRequest::Action::Save;
    const bool compare = request.action == CommandLineRequest::Action::Compare;
    std::vector<TypeRun> runs;
    bool anyRan = false;
    for (const ReportType type : kEveryType) {
        CommandLineRequest one = request;
        one.allTypes = false;
        one.type = type;
        one.fileName = TypeFileIn(request.fileName, type);
        // A save creates its files, so only the other actions look for one first.
        if (!save && !runner.FileExists(one.fileName)) {
            RunOutcome skipped{kExitDone, MissingTypeMessage(one), std::nullopt, true};
            runner.WriteError(skipped.message + "\r\n");
            runs.push_back(TypeRun{std::move(one), std::move(skipped)});
            continue;
        }
        // Written before the run, because the run itself writes the change lines that belong below
        // it.
        if (compare) {
            runner.WriteOutput(TypeHeading(type));
        }
        RunOutcome outcome = runner.Run(one);
        runs.push_back(TypeRun{std::move(one), std::move(outcome)});
        // Set for a failed run too: it only tells that some file was there to try.
        anyRan = true;
    }
    if (!anyRan) {
        RunOutcome nothing{kExitFailed, NoTypeFileMessage(request.fileName), std::nullopt};
        runner.WriteError(nothing.message + "\r\n");
        // Not marked as skipped, so this entry turns the result into a failure although each type
        // was merely skipped.
        runs.push_back(TypeRun{request, std::move(nothing)});
    }
    return runs;
}

int WorstExitCode(const std::vector<TypeRun>& runs) {
    int worst = kExitDone;
    for (const TypeRun& run : runs) {
        // Compares rank, not number: codes 0, 3, 1 give 1, though 3 is larger.
        if (!run.outcome.skipped && Badness(run.outcome.exitCode) > Badness(worst)) {
            worst = run.outcome.exitCode;
        }
    }
    return worst;
}

}  // namespace tw::app
