// The command-line mode. It makes no window, no message box and no dialog: whatever
// happens is told through the standard streams and the exit code.
#include "command_line_run.h"

#include "applied_once.h"
#include "argument_conversion.h"
#include "command_line.h"
#include "command_line_messages.h"
#include "each_type.h"
#include "error_box.h"
#include "exception.h"
#include "instance_lock.h"
#include "layout_steps.h"
#include "load_comparison.h"
#include "program_name.h"
#include "registry_store_win32.h"
#include "report_transfer.h"
#include "run_log.h"
#include "standard_handles.h"

namespace tw::app {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

void ReportError(std::string_view message) {
    CommandLineStreams::WriteError(ErrorBoxText(message) + std::string(kLineEnd));
}

void ReportNote(const std::string& note) {
    CommandLineStreams::WriteError(note + std::string(kLineEnd));
}

// What a request did: for its success line, the lines saved or loaded and the changes.
struct Done {
    std::size_t lines = 0;
    std::size_t changes = 0;
    bool skipped = false;  // /once: the file's content was applied before
};

// /create: a missing properties key is made by the load (and told by /compare).
PropertiesKey PropertiesKeyFor(const CommandLineRequest& request) {
    return request.create ? PropertiesKey::CreateWhereMissing : PropertiesKey::MustExist;
}

// Runs a load or an undo. On the command line nothing is changed without a record of
// what was there, unless /nobackup says so.
Done ChangeLayout(LayoutSteps& steps, CommandLineRequest& request) {
    const RecordPolicy policy = request.backup ? RecordPolicy::Required : RecordPolicy::InMemory;
    StepResult result;
    try {
        result =
            request.action == CommandLineRequest::Action::Undo
                ? steps.Undo(request.type, policy)
                : steps.Load(request.fileName, request.type, policy, PropertiesKeyFor(request));
    } catch (const ERecordNotKept& e) {
        throw Exception(MessageWith(request.action == CommandLineRequest::Action::Undo
                                        ? messages::kNothingUndoneTryNoBackup
                                        : messages::kNothingLoadedTryNoBackup,
                                    {e.Message()}));
    } catch (const EStepFailed& e) {
        // Nothing changed, where all that was written was put back.
        throw Exception(e.PutBack() ? MessageWith(messages::kNothingChangedAfter, {e.Message()})
                                    : e.Message());
    }
    for (const std::string& key : result.keysKept) {
        ReportNote(KeptKeyMessage(key));
    }
    request.fileName = result.source;
    return Done{result.lines, result.changes};
}

// /load /once, under the lock: the file is loaded only where its content was not applied
// to the type by /once before, and its digest is kept once the load has succeeded (also
// where it found nothing to change); a failed load keeps nothing. The file is held from
// its digest to the end of the load, so that the digest is of the bytes loaded.
Done LoadOnce(LayoutSteps& steps, RegistryStore& registry, CommandLineRequest& request) {
    const HeldLayoutFile held(platform::SystemFiles(), request.fileName);
    if (AppliedDigest(registry, request.type) == held.Digest()) {
        return Done{0, 0, true};
    }
    const Done done = ChangeLayout(steps, request);
    try {
        RecordAppliedDigest(registry, request.type, held.Digest());
    } catch (const Exception& e) {
        throw Exception(MessageWith(messages::kLoadedNotMarked, {e.Message()}));
    }
    return done;
}

// Runs the request under the lock, after putting back a step that was killed. /compare's
// changes go to `changes` (also those before a failure).
Done Perform(CommandLineRequest& request, std::vector<std::string>& changes) {
    Win32RegistryStore registry;
    UndoRecords records(platform::SystemFiles(), UserRecordPlace());
    const InstanceLock lock(InstanceLock::UserLockName(), InstanceLock::kWaitMilliseconds);
    LayoutSteps steps(lock, registry, platform::SystemFiles(), records);
    for (const RecoveredStep& step : steps.RecoverKilledSteps()) {
        ReportNote(RecoveredStepMessage(step));
        for (const std::string& key : step.keysKept) {
            ReportNote(KeptKeyMessage(key));
        }
    }
    switch (request.action) {
        case CommandLineRequest::Action::Save:
            // Exit code 0 still: scripts that save a type not set up go on as before.
            if (!ReportTransfer(registry).Save(request.fileName, request.type).propertiesKeyFound) {
                ReportNote(DefaultsOnlyWarning(request.type));
            }
            return Done{kSlotCount, 0};
        case CommandLineRequest::Action::Compare:
            CompareLoad(registry, platform::SystemFiles(), request.fileName, request.type, changes,
                        PropertiesKeyFor(request));
            return Done{0, changes.size()};
        case CommandLineRequest::Action::Load:
            if (request.once) {
                return LoadOnce(steps, registry, request);
            }
            return ChangeLayout(steps, request);
        case CommandLineRequest::Action::Undo:
            return ChangeLayout(steps, request);
        case CommandLineRequest::Action::Help:
            break;
    }
    return Done{};
}

void WriteChanges(const std::vector<std::string>& changes) {
    std::string text;
    for (const std::string& change : changes) {
        text.append(change).append(kLineEnd);
    }
    CommandLineStreams::WriteOutput(text);
}

RunOutcome Failed(std::string_view message) {
    ReportError(message);
    return RunOutcome{kExitFailed, ErrorBoxText(message), std::nullopt};
}

// One report type's run, told on the streams.
RunOutcome RunOne(CommandLineRequest& request) {
    std::vector<std::string> changes;
    Done done;
    try {
        done = Perform(request, changes);
    } catch (const Exception& e) {
        WriteChanges(changes);
        return Failed(e.Message());  // Message(), not what(): a value name may hold a NUL
    } catch (const std::exception& e) {
        WriteChanges(changes);
        return Failed(e.what());
    }
    WriteChanges(changes);
    const std::string message = done.skipped ? OnceSkippedMessage(request)
                                             : SuccessMessage(request, done.lines, done.changes);
    if (!request.quiet) {
        CommandLineStreams::WriteError(message + std::string(kLineEnd));
    }
    const bool compare = request.action == CommandLineRequest::Action::Compare;
    const bool save = request.action == CommandLineRequest::Action::Save;
    return RunOutcome{compare && done.changes > 0 ? kExitChanges : kExitDone, message,
                      save ? std::nullopt : std::optional<std::size_t>(done.changes)};
}

class ProgramRunner : public EachTypeRunner {
  public:
    bool FileExists(const std::string& name) override {
        if (GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return true;
        }
        const DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    RunOutcome Run(CommandLineRequest& request) override { return RunOne(request); }
    void WriteOutput(std::string_view text) override { CommandLineStreams::WriteOutput(text); }
    void WriteError(std::string_view text) override { CommandLineStreams::WriteError(text); }
};

int Run(const std::vector<std::wstring>& arguments) {
    const CommandLineStreams streams;
    std::vector<std::string> ansiArguments;
    CommandLineRequest request;
    try {
        ansiArguments = ArgumentsInAnsiCodePage(arguments);
        request = ParseArguments(ansiArguments);
    } catch (const EUsageError& e) {
        CommandLineStreams::WriteError(e.Message() + std::string(kLineEnd) + std::string(kLineEnd) +
                                       std::string(UsageText()));
        AppendRunLog(LogFileNamed(ansiArguments),
                     {TypeRun{request, RunOutcome{kExitUsage, e.Message(), std::nullopt}}});
        if (!CommandLineStreams::ErrorHasReader()) {
            // Started from Explorer with what it cannot use (a folder or two files dropped
            // onto its icon): the message would reach no one, and the start would end
            // without a word. The log is written first: the box waits for a click.
            ShowErrorBox(nullptr, kApplicationTitle, e.Message());
        }
        return kExitUsage;
    }
    if (request.action == CommandLineRequest::Action::Help) {
        CommandLineStreams::WriteOutput(UsageText());
        return kExitDone;
    }
    ProgramRunner runner;
    const std::vector<TypeRun> runs = RunEachType(request, runner);
    AppendRunLog(request.logFile, runs);
    return WorstExitCode(runs);
}

}  // namespace

int RunCommandLine(const std::vector<std::wstring>& arguments) {
    try {
        return Run(arguments);
    } catch (...) {
        return kExitFailed;  // no memory even for the message: the exit code still tells
    }
}

}  // namespace tw::app
