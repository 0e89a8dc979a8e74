// The command-line mode. It makes no window, no message box and no dialog: whatever
// happens is told through the standard streams and the exit code.
#include "command_line_run.h"

#include "argument_conversion.h"
#include "command_line.h"
#include "error_box.h"
#include "exception.h"
#include "registry_store_win32.h"
#include "report_transfer.h"
#include "standard_handles.h"

namespace tw::app {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

void ReportError(std::string_view message) {
    CommandLineStreams::WriteError(ErrorBoxText(message) + std::string(kLineEnd));
}

// Runs the save or load; returns the number of lines written or read.
std::size_t Transfer(const CommandLineRequest& request) {
    Win32RegistryStore registry;
    ReportTransfer transfer(registry);
    if (request.action == CommandLineRequest::Action::Save) {
        transfer.Save(request.fileName, request.type);
        return kSlotCount;
    }
    return transfer.Load(request.fileName, request.type);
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

    std::size_t lines = 0;
    try {
        lines = Transfer(request);
    } catch (const Exception& e) {
        ReportError(e.Message());  // Message(), not what(): a value name may hold a NUL
        return kExitFailed;
    } catch (const std::exception& e) {
        ReportError(e.what());
        return kExitFailed;
    }
    if (!request.quiet) {
        CommandLineStreams::WriteError(SuccessMessage(request, lines) + std::string(kLineEnd));
    }
    return kExitDone;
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
