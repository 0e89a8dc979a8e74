// The standard handles of the window and of the command line.
#include "standard_handles.h"

#include <string>

namespace tw::app {
namespace {

constexpr DWORD kStandardIds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

// A handle the process can use. A console handle that a program with a window was
// handed without being attached to that console (Windows 7 passes consoles as pseudo
// handles) fails GetFileType and counts as missing.
bool IsUsable(HANDLE handle) noexcept {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    SetLastError(NO_ERROR);
    return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

// A console takes characters (its own code page is seldom the ANSI one); a file or a
// pipe takes the bytes.
void Write(DWORD id, std::string_view text) noexcept {
    const HANDLE handle = GetStdHandle(id);
    if (!IsUsable(handle) || text.empty()) {
        return;
    }
    try {
        DWORD mode = 0;
        DWORD written = 0;
        if (GetConsoleMode(handle, &mode)) {
            const int size = static_cast<int>(text.size());
            std::wstring wide(static_cast<std::size_t>(size), L'\0');
            const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), size);
            WriteConsoleW(handle, wide.data(), static_cast<DWORD>(length), &written, nullptr);
            return;
        }
        while (!text.empty() &&
               WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
               written > 0) {
            text.remove_prefix(written);
        }
    } catch (...) {
        // No memory for the wide text: the message is lost, the exit code still tells.
    }
}

}  // namespace

void DropCharacterDeviceStandardHandles() noexcept {
    for (const DWORD id : kStandardIds) {
        const HANDLE handle = GetStdHandle(id);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
            GetFileType(handle) == FILE_TYPE_CHAR) {
            SetStdHandle(id, nullptr);
        }
    }
}

CommandLineStreams::CommandLineStreams() {
    bool anyMissing = false;
    for (const DWORD id : kStandardIds) {
        anyMissing = anyMissing || !IsUsable(GetStdHandle(id));
    }
    // Access denied: the process has a console already (Wine attaches a program with a
    // window to its parent's console), whose handles it can open.
    if (!anyMissing ||
        (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)) {
        return;
    }
    for (std::size_t i = 0; i < replaced_.size(); ++i) {
        const DWORD id = kStandardIds[i];
        // Once attached, a console handle passed on by the parent may be usable now.
        if (IsUsable(GetStdHandle(id))) {
            continue;
        }
        const HANDLE opened =
            CreateFileA(id == STD_INPUT_HANDLE ? "CONIN$" : "CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (opened == INVALID_HANDLE_VALUE) {
            continue;
        }
        replaced_[i] = Replaced{id, GetStdHandle(id), opened};
        SetStdHandle(id, opened);
    }
}

CommandLineStreams::~CommandLineStreams() {
    for (const Replaced& stream : replaced_) {
        if (stream.opened != nullptr) {
            SetStdHandle(stream.id, stream.previous);
            CloseHandle(stream.opened);
        }
    }
}

void CommandLineStreams::WriteOutput(std::string_view text) noexcept {
    Write(STD_OUTPUT_HANDLE, text);
}

void CommandLineStreams::WriteError(std::string_view text) noexcept {
    Write(STD_ERROR_HANDLE, text);
}

bool CommandLineStreams::ErrorHasReader() noexcept {
    return IsUsable(GetStdHandle(STD_ERROR_HANDLE));
}

}  // namespace tw::app
