// The command-line mode. It makes no window, no message box and no dialog: whatever
// happens is told through the standard streams and the exit code.
#include "command_line_run.h"

#include <functional>

#include "applied_once.h"
#include "argument_conversion.h"
#include "command_line.h"
#include "each_type.h"
#include "error_box.h"
#include "exception.h"
#include "load_comparison.h"
#include "registry_store_win32.h"
#include "report_backup.h"
#include "report_transfer.h"
#include "run_log.h"
#include "standard_handles.h"

namespace tw::app {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

void ReportError(std::string_view message) {
    CommandLineStreams::WriteError(ErrorBoxText(message) + std::string(kLineEnd));
}

// The backup a load takes right before its first write. On the command line nothing is
// loaded without it: its failure stops the load, naming the reason and the way out.
std::function<void()> BackupFirst(const CommandLineRequest& request, ReportBackups& backups) {
    if (!request.backup) {
        return {};
    }
    return [&backups, type = request.type] {
        try {
            backups.Take(type);
        } catch (const EBackupError& e) {
            throw Exception(e.Message() + ". Nichts geladen; ohne Sicherung laden mit /nobackup");
        }
    };
}

// Runs the request; returns the count its success line names: lines saved or loaded,
// or /compare's changes, which go to `changes` (also those before a failure). /undo
// names the backup it loads in `request`.
std::size_t Perform(CommandLineRequest& request, std::vector<std::string>& changes) {
    Win32RegistryStore registry;
    ReportTransfer transfer(registry);
    ReportBackups backups(registry, platform::SystemFiles(), UserBackupPlace());
    switch (request.action) {
        case CommandLineRequest::Action::Save:
            transfer.Save(request.fileName, request.type);
            return kSlotCount;
        case CommandLineRequest::Action::Compare:
            CompareLoad(registry, platform::SystemFiles(), request.fileName, request.type, changes);
            return changes.size();
        case CommandLineRequest::Action::Undo: {
            // The newest before this begins: the backup this load takes is not it.
            const std::optional<std::string> newest = backups.Newest(request.type);
            if (!newest) {
                throw Exception("Keine Sicherung für Report-Typ " +
                                std::string(OptionName(request.type)));
            }
            request.fileName = *newest;
            break;
        }
        case CommandLineRequest::Action::Load:
        case CommandLineRequest::Action::Help:
            break;
    }
    return transfer.Load(request.fileName, request.type, BackupFirst(request, backups));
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

// /once: the file's digest where its content was not applied to the type by /once yet;
// none where it was (the run is then skipped).
std::optional<std::string> DigestToApply(const CommandLineRequest& request) {
    Win32RegistryStore registry;
    std::string digest = LayoutFileDigest(platform::SystemFiles(), request.fileName);
    if (AppliedDigest(registry, request.type) == digest) {
        return std::nullopt;
    }
    return digest;
}

// Keeps what /once applied. The load is made by then: a failure here says so.
void RecordApplied(const CommandLineRequest& request, const std::string& digest) {
    Win32RegistryStore registry;
    try {
        RecordAppliedDigest(registry, request.type, digest);
    } catch (const Exception& e) {
        throw Exception("Geladen, aber nicht als angewendet vermerkt: " + e.Message());
    }
}

RunOutcome Skipped(const CommandLineRequest& request) {
    const std::string message = OnceSkippedMessage(request);
    if (!request.quiet) {
        CommandLineStreams::WriteError(message + std::string(kLineEnd));
    }
    return RunOutcome{kExitDone, message, 0};
}

// One report type's run, told on the streams.
RunOutcome RunOne(CommandLineRequest& request) {
    std::vector<std::string> changes;
    std::size_t count = 0;
    try {
        std::optional<std::string> digest;
        if (request.once && !(digest = DigestToApply(request))) {
            return Skipped(request);
        }
        count = Perform(request, changes);
        if (digest) {
            RecordApplied(request, *digest);
        }
    } catch (const Exception& e) {
        WriteChanges(changes);
        return Failed(e.Message());  // Message(), not what(): a value name may hold a NUL
    } catch (const std::exception& e) {
        WriteChanges(changes);
        return Failed(e.what());
    }
    WriteChanges(changes);
    const std::string message = SuccessMessage(request, count);
    if (!request.quiet) {
        CommandLineStreams::WriteError(message + std::string(kLineEnd));
    }
    if (request.action == CommandLineRequest::Action::Compare) {
        return RunOutcome{count > 0 ? kExitChanges : kExitDone, message, count};
    }
    return RunOutcome{kExitDone, message, std::nullopt};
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
