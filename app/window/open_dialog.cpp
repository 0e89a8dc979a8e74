// The open-file dialog: filter, options, proposal and placement.
#include "open_dialog.h"

#include <commdlg.h>

#include <string>
#include <vector>

namespace tw::app {
namespace {

void PlaceOnOwnersMonitor(HWND dialog, HWND owner) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT frame{};
    if (!GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor) ||
        !GetWindowRect(dialog, &frame)) {
        return;
    }
    const POINT place =
        DialogPlace(monitor.rcMonitor, SIZE{frame.right - frame.left, frame.bottom - frame.top});
    SetWindowPos(dialog, nullptr, place.x, place.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The hook only places the dialog once it is laid out. The hook's own (empty) dialog
// is a child of the open-file dialog.
UINT_PTR CALLBACK PlacingHook(HWND hook, UINT message, WPARAM, LPARAM lParam) noexcept {
    if (message == WM_NOTIFY) {
        const auto* notify = reinterpret_cast<const OFNOTIFYA*>(lParam);
        if (notify->hdr.code == CDN_INITDONE) {
            PlaceOnOwnersMonitor(GetParent(hook), reinterpret_cast<HWND>(notify->lpOFN->lCustData));
        }
    }
    return 0;
}

// GetOpenFileNameA, from comdlg32 as the system keeps it. Loaded at the dialog's first
// use, not at the program's start: comdlg32 brings shell32, shlwapi, winspool and more
// along, which a start without the dialog does not need. Once loaded it stays. Named
// with its full path in the system folder, so that no other file of that name is
// taken. Null when it cannot be had.
using OpenFileNameFunction = BOOL(WINAPI*)(OPENFILENAMEA*);

OpenFileNameFunction GetOpenFileNameFunction() noexcept {
    HMODULE library = GetModuleHandleA("comdlg32.dll");
    if (library == nullptr) {
        char folder[MAX_PATH];
        const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH - sizeof "\\comdlg32.dll") {
            return nullptr;
        }
        library = LoadLibraryA((std::string(folder, length) + "\\comdlg32.dll").c_str());
    }
    return library == nullptr ? nullptr
                              : reinterpret_cast<OpenFileNameFunction>(reinterpret_cast<void (*)()>(
                                    GetProcAddress(library, "GetOpenFileNameA")));
}

}  // namespace

std::string DialogFilter(const std::string& filter) {
    std::string result = filter;
    for (char& c : result) {
        if (c == '|') {
            c = '\0';
        }
    }
    result.append(2, '\0');
    return result;
}

POINT DialogPlace(const RECT& monitor, SIZE size) {
    const int width = monitor.right - monitor.left;
    const int height = monitor.bottom - monitor.top;
    return POINT{monitor.left + (width - size.cx) / 2, monitor.top + (height - size.cy) / 3};
}

bool TOpenDialog::Execute(HWND owner) {
    const std::string filter = DialogFilter(Filter);
    std::vector<char> name(kMaxFileName, '\0');
    FileName.copy(name.data(), name.size() - 1);

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = kMaxFileName;
    // No must-exist and no overwrite question: the name may be that of a new file to
    // save into. Explorer style, which a hook needs to keep the modern look.
    dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER | OFN_ENABLEHOOK;
    dialog.lpfnHook = PlacingHook;
    dialog.lCustData = reinterpret_cast<LPARAM>(owner);
    const OpenFileNameFunction getOpenFileName = GetOpenFileNameFunction();
    if (getOpenFileName == nullptr || !getOpenFileName(&dialog)) {
        return false;  // cancelled, or the dialog could not be had: as Cancel
    }
    FileName = name.data();
    return true;
}

}  // namespace tw::app
