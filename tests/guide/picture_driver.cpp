// Takes the guide's pictures from the real program: starts it as a user does, brings it
// into each state that the guide shows, and writes a picture of the screen there.
//
//   guide_picture_driver PROGRAM OUTPUT_FOLDER
//
// It runs in a throwaway Wine prefix on a screen of its own (cmake/wine-run.sh) and
// changes that prefix: a caret that does not blink, so that a picture with the caret in
// it is the same every time, a folder of sample layouts for the browse dialog, and the
// table report's key, as the host makes it, for a load.
// scripts/guide-pictures.sh turns the PPM files it writes into PNG files.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "exception.h"
#include "form_layout.h"
#include "owned_process.h"
#include "screen_picture.h"

namespace tw::guide {
namespace {

using namespace std::chrono_literals;
using app::test::OwnedProcess;

// How long any step may take on a loaded machine before the run fails.
constexpr auto kPatience = 10s;
// A picture is taken once the screen has stood still this long: painted, not animated.
constexpr auto kStillFor = 250ms;
constexpr auto kLookEvery = 50ms;

// Calls `find` until it gives something other than its default; fails, saying `what`
// did not happen, after kPatience.
template <typename Find>
auto WaitFor(Find find, const std::string& what) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        if (auto found = find()) {
            return found;
        }
        if (std::chrono::steady_clock::now() > end) {
            throw Exception(what + " did not happen within 10 s");
        }
        std::this_thread::sleep_for(10ms);
    }
}

std::string WindowText(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

struct WindowSearch {
    DWORD process;
    const char* className;
    HWND owner;  // null: any
    HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->process && std::string(className) == search->className &&
        IsWindowVisible(window) &&
        (search->owner == nullptr || GetWindow(window, GW_OWNER) == search->owner)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of the program, once it is there and has the foreground.
HWND ActiveWindow(DWORD process, const char* className, HWND owner, const std::string& what) {
    return WaitFor(
        [&]() -> HWND {
            WindowSearch search{process, className, owner};
            EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr && GetForegroundWindow() == search.found ? search.found
                                                                                    : nullptr;
        },
        what);
}

RECT FrameOf(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    return frame;
}

// The picture of `window`'s frame once the program has handled what it was sent and
// painted what it had to paint, and the screen there has stood still for kStillFor
// (Wine hands what was painted on to X a little later).
void TakeWhenStill(HWND window, const std::string& path) {
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored)) {
        throw Exception("the program did not answer for " + path);
    }
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    const RECT area = FrameOf(window);
    const auto end = std::chrono::steady_clock::now() + kPatience;
    ScreenPicture last = TakeScreenPicture(area);
    auto stillSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - stillSince < kStillFor) {
        if (std::chrono::steady_clock::now() > end) {
            throw Exception("the screen did not stand still for " + path);
        }
        std::this_thread::sleep_for(kLookEvery);
        ScreenPicture next = TakeScreenPicture(area);
        if (!(next == last)) {
            last = std::move(next);
            stillSince = std::chrono::steady_clock::now();
        }
    }
    WritePpm(last, path);
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
}

// Puts `text` into an edit as if it had been typed: the caret behind its end.
void Type(HWND edit, const std::string& text) {
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(edit, EM_SETSEL, text.size(), text.size());
}

void Click(HWND form, app::ControlId control) {
    PostMessageA(GetDlgItem(form, control), BM_CLICK, 0, 0);
}

// Everything of the prefix that the pictures show besides the program.
struct Scene {
    std::string layoutFolder;  // the browse dialog shows it; the program starts in it
};

struct HandleClose {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleClose>;

// A sample file with a fixed time, should a view of the folder show it.
void WriteSample(const std::string& path, const std::string& bytes) {
    const HANDLE created = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
        throw Exception("cannot write " + path);
    }
    const OwnedHandle file(created);
    DWORD written = 0;
    const SYSTEMTIME time{2026, 1, 1, 5, 9, 30, 0, 0};  // 5 January 2026, 9:30
    FILETIME fileTime{};
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !SystemTimeToFileTime(&time, &fileTime) ||
        !SetFileTime(file.get(), &fileTime, &fileTime, &fileTime)) {
        throw Exception("cannot write " + path);
    }
}

Scene SetScene() {
    // The caret stands still instead of blinking (the Control Panel's blink rate "none").
    if (RegSetKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "CursorBlinkRate", REG_SZ,
                        "-1", 3) != ERROR_SUCCESS) {
        throw Exception("cannot stop the caret blinking");
    }
    // The mouse pointer away from everything, so that nothing shows it hovering.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);

    char profile[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("USERPROFILE", profile, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        throw Exception("no USERPROFILE");
    }
    // The host's table report, set up and still empty: a load goes there.
    HKEY table = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER,
                        "Software\\VB and VBA Program Settings\\Tarnwell\\2.0\\Settings\\Table\\"
                        "Properties",
                        0, nullptr, 0, KEY_WRITE, nullptr, &table, nullptr) != ERROR_SUCCESS) {
        throw Exception("cannot make the table report's key");
    }
    RegCloseKey(table);

    Scene scene{std::string(profile) + "\\Documents\\Report-Layouts"};
    CreateDirectoryA(scene.layoutFolder.c_str(), nullptr);
    const std::string line = "\"0\",\"Nummer\",\"1\",\"1\",\"Nr.\",\"4\",\"Arial\",\"8\"\r\n";
    for (const char* name : {"Standard-Tabelle.twr", "Kundenliste.twr", "Comic-Vorlage.twr"}) {
        WriteSample(scene.layoutFolder + "\\" + name, line);
    }
    return scene;
}

void TakePictures(const std::string& program, const std::string& folder) {
    const Scene scene = SetScene();

    OwnedProcess started;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string commandLine = "\"" + program + "\"";
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        scene.layoutFolder.c_str(), &startup, started.Receive())) {
        throw Exception("cannot start " + program + ": error " + std::to_string(GetLastError()));
    }
    const DWORD process = started.Info().dwProcessId;

    // As it opens: nothing typed, Tabelle chosen, the caret in the file name.
    const HWND form = ActiveWindow(process, "TForm1", nullptr, "the window opening");
    TakeWhenStill(form, folder + "\\fenster.ppm");

    // A file name typed and Einzel-Comic chosen.
    Type(GetDlgItem(form, app::kEdit1), "Comic-Vorlage.twr");
    Click(form, app::kOptionEinzelComic);
    WaitFor([&] { return IsDlgButtonChecked(form, app::kOptionEinzelComic) == BST_CHECKED; },
            "choosing Einzel-Comic");
    TakeWhenStill(form, folder + "\\fenster-einzel-comic.ppm");

    // The browse dialog of "...", in the folder of sample layouts.
    Click(form, app::kButton1);
    const HWND dialog = ActiveWindow(process, "#32770", form, "the browse dialog opening");
    TakeWhenStill(dialog, folder + "\\durchsuchen.ppm");
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ActiveWindow(process, "TForm1", nullptr, "the browse dialog closing");

    // Laden of a file that is not there: the error box.
    Type(GetDlgItem(form, app::kEdit1), "Kundenliste-alt.twr");
    Click(form, app::kBitBtn1);
    const HWND box = ActiveWindow(process, "#32770", form, "the error box opening");
    if (WindowText(box) != "TW-ReportDef-Saver") {
        throw Exception("the error box is titled \"" + WindowText(box) + "\"");
    }
    TakeWhenStill(box, folder + "\\fehlermeldung.ppm");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ActiveWindow(process, "TForm1", nullptr, "the error box closing");

    // Laden of a sample into Tabelle: the status text says what it did, and Rückgängig
    // can take it back.
    Click(form, app::kOptionTabelle);
    Type(GetDlgItem(form, app::kEdit1), "Standard-Tabelle.twr");
    Click(form, app::kBitBtn1);
    WaitFor(
        [&] {
            return IsWindowEnabled(GetDlgItem(form, app::kButton2)) &&
                   WindowText(GetDlgItem(form, app::kLabel2)).rfind("Geladen:", 0) == 0;
        },
        "the load and its status text");
    TakeWhenStill(form, folder + "\\fenster-nach-laden.ppm");

    Click(form, app::kBitBtn3);
    if (WaitForSingleObject(started.Info().hProcess, 10000) != WAIT_OBJECT_0) {
        throw Exception("the program did not end after Schließen");
    }
}

}  // namespace
}  // namespace tw::guide

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: guide_picture_driver PROGRAM OUTPUT_FOLDER\n");
        return 2;
    }
    try {
        tw::guide::TakePictures(argv[1], argv[2]);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "guide_picture_driver: %s\n", failure.what());
        return 1;
    }
}
