// The command-line mode. It makes no window, no message box and no dialog: whatever
// happens is told through the standard streams and the exit code.
#include "command_line_run.h"

#include <functional>

#include "argument_conversion.h"
#include "command_line.h"
#include "error_box.h"
#include "exception.h"
#include "load_comparison.h"
#include "registry_store_win32.h"
#include "report_backup.h"
#include "report_transfer.h"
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
    std::size_t count = 0;
    try {
        count = Perform(request, changes);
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
        CommandLineStreams::WriteError(SuccessMessage(request, count) + std::string(kLineEnd));
    }
    return request.action == CommandLineRequest::Action::Compare && count > 0 ? kExitChanges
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
