// The command-line mode. It makes no window, no message box and no dialog: whatever
// happens is told through the standard streams and the exit code.
#include "command_line_run.h"

#include "argument_conversion.h"
#include "command_line.h"
#include "error_box.h"
#include "exception.h"
#include "instance_lock.h"
#include "layout_steps.h"
#include "load_comparison.h"
#include "registry_store_win32.h"
#include "report_transfer.h"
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
};

// Runs a load or an undo. On the command line nothing is changed without a record of
// what was there, unless /nobackup says so.
Done ChangeLayout(LayoutSteps& steps, CommandLineRequest& request) {
    const RecordPolicy policy = request.backup ? RecordPolicy::Required : RecordPolicy::InMemory;
    StepResult result;
    try {
        result = request.action == CommandLineRequest::Action::Undo
                     ? steps.Undo(request.type, policy)
                     : steps.Load(request.fileName, request.type, policy);
    } catch (const ERecordNotKept& e) {
        throw Exception(e.Message() + ". Nichts geladen; ohne Sicherung laden mit /nobackup");
    } catch (const EStepFailed& e) {
        // Nothing changed, where all that was written was put back.
        throw Exception(e.PutBack() ? e.Message() + ". Nichts geändert" : e.Message());
    }
    for (const std::string& key : result.keysKept) {
        ReportNote(KeptKeyMessage(key));
    }
    request.fileName = result.source;
    return Done{result.lines, result.changes};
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
            ReportTransfer(registry).Save(request.fileName, request.type);
            return Done{kSlotCount, 0};
        case CommandLineRequest::Action::Compare:
            CompareLoad(registry, platform::SystemFiles(), request.fileName, request.type, changes);
            return Done{0, changes.size()};
        case CommandLineRequest::Action::Load:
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

int Run(const std::vector<std::wstring>& arguments) {
    const CommandLineStreams streams;
    CommandLineRequest request;
    try {
        request = ParseArguments(ArgumentsInAnsiCodePage(arguments));
    } catch (const EUsageError& e) {
        CommandLineStreams::WriteError(e.Message() + std::string(kLineEnd) + std::string(kLineEnd) +
                                       std::string(UsageText()));
        return kExitUsage;
    }
    if (request.action == CommandLineRequest::Action::Help) {
        CommandLineStreams::WriteOutput(UsageText());
        return kExitDone;
    }

    std::vector<std::string> changes;
    Done done;
    try {
        done = Perform(request, changes);
    } catch (const Exception& e) {
        WriteChanges(changes);
        ReportError(e.Message());  // Message(), not what(): a value name may hold a NUL
        return kExitFailed;
    } catch (const std::exception& e) {
        WriteChanges(changes);
        ReportError(e.what());
        return kExitFailed;
    }
    WriteChanges(changes);
    if (!request.quiet) {
        CommandLineStreams::WriteError(SuccessMessage(request, done.lines, done.changes) +
                                       std::string(kLineEnd));
    }
    return request.action == CommandLineRequest::Action::Compare && done.changes > 0 ? kExitChanges
                                                                                     : kExitDone;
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
