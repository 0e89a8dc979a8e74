// Helpers for the window tests.
#include "app_test_support.h"

namespace tw::app::test {

// Window tests read and drive real windows through the Win32 calls wrapped here. WindowText and
// ClassName are the base on which the child search, the message box reader and the dialog search
// build. FormTest shows the form and pumps messages on the test's thread; a DialogWatcher polls
// that thread's windows from a second one, because a modal loop keeps the first busy. The two
// threads meet in the atomics stop_ and seen_.
std::string WindowText(HWND window) {
    // The extra byte takes the terminating null, which GetWindowTextA writes but leaves out of its
    // count. For "OK" the buffer has 3 bytes and the resize leaves 2; an empty title gives an
    // empty string.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(
        static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string ClassName(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

RECT RectIn(HWND window, HWND reference) {
    RECT rect{};
    GetWindowRect(window, &rect);
    // The RECT is passed as two POINTs, its top left and bottom right corners. With the client
    // area of `reference` starting at screen x 100, a left edge at 130 becomes 30.
    MapWindowPoints(HWND_DESKTOP, reference, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void PressKeys(std::initializer_list<WORD> chord) {
    std::vector<INPUT> inputs;
    auto add = [&inputs](WORD key, DWORD flags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = flags;
        inputs.push_back(input);
    };
    for (WORD key : chord) {
        add(key, 0);
    }
    // Releasing in reverse keeps a modifier down around the key it modifies: Alt down, L down, L
    // up, Alt up.
    for (auto key = std::rbegin(chord); key != std::rend(chord); ++key) {
        add(*key, KEYEVENTF_KEYUP);
    }
    // One call for the whole chord keeps other keyboard or mouse input from slipping in between
    // its events.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

std::vector<HWND> ChildrenOfClass(HWND window, const std::string& className) {
    std::vector<HWND> found;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassName(child) == className) {
            found.push_back(child);
        }
    }
    return found;
}

MessageBoxSeen ReadMessageBox(HWND box) {
    MessageBoxSeen seen;
    seen.caption = WindowText(box);
    // A system icon loaded with a null instance is shared, so comparing handles is enough below,
    // and it must not be destroyed.
    const HICON errorIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(32513));  // IDI_HAND
    for (HWND child : ChildrenOfClass(box, "Static")) {
        // SS_ICON is a value within the type bits, not a flag of its own, so the other style bits
        // are masked off before comparing.
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            seen.errorIcon =
                reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)) == errorIcon;
        } else if (!WindowText(child).empty()) {
            seen.text = WindowText(child);
        }
    }
    for (HWND button : ChildrenOfClass(box, "Button")) {
        if (IsWindowVisible(button)) {
            seen.buttons.push_back(WindowText(button));
        }
    }
    return seen;
}

void PressDialogButton(HWND dialog, int id) {
    // Posted, not sent: under Wine an OK sent from the watcher's thread to the open-file
    // dialog never returned. The watcher waits for the dialog to close instead.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

namespace {

struct DialogSearch {
    HWND owner;
    HWND found = nullptr;
};

BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<DialogSearch*>(lParam);
    if (GetWindow(window, GW_OWNER) == search->owner && IsWindowVisible(window) &&
        ClassName(window) == "#32770") {
        // FALSE ends the enumeration, so the first visible match is the one kept.
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

DialogWatcher::DialogWatcher(HWND owner, std::function<void(HWND)> action)
    : owner_(owner), action_(std::move(action)) {
    // Started in the body, once all members are initialised, since the lambda reads them through
    // `this`.
    thread_ = std::thread([this] {
        while (!stop_) {
            DialogSearch search{owner_};
            EnumThreadWindows(GetWindowThreadProcessId(owner_, nullptr), FindOwnedDialog,
                              reinterpret_cast<LPARAM>(&search));
            if (search.found == nullptr) {
                std::this_thread::sleep_for(20ms);
                continue;
            }
            // Give the dialog time to finish its own start before it is driven.
            std::this_thread::sleep_for(200ms);
            ++seen_;
            action_(search.found);
            // An action that failed to close it must not leave the test hanging.
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            // Waiting until the window is gone also keeps the next round from finding the same
            // dialog and counting it twice.
            while (IsWindow(search.found) && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(10ms);
            }
            if (IsWindow(search.found)) {
                ADD_FAILURE() << "the dialog did not close";
                PostMessageA(search.found, WM_COMMAND, IDCANCEL, 0);
            }
        }
    });
}

DialogWatcher::~DialogWatcher() {
    // The flag is read only between rounds, so the join may first wait for a dialog still being
    // handled. Without the join the thread would outlive the members it uses.
    stop_ = true;
    thread_.join();
}

FormTest::FormTest() {
    form_ = std::make_unique<TForm1>(application_);
    application_.ShowMainForm(SW_SHOWNORMAL);
    Pump();
}

FormTest::~FormTest() {
    // Left to the member's own destruction, the form would go only after this body, too late for
    // the Pump below.
    form_.reset();
    Pump(300ms);  // drops the quit request the closed window leaves
}

void FormTest::Pump(std::chrono::milliseconds atMost) {
    const auto end = std::chrono::steady_clock::now() + atMost;
    auto quietSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        MSG message{};
        // Only looks: the message stays queued for ProcessMessages to take. Each one found
        // restarts the 100 ms of quiet that end the wait early, so with nothing arriving a
        // Pump(300ms) returns after about 100 ms.
        if (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            application_.ProcessMessages();
            quietSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - quietSince > 100ms) {
            return;
        } else {
            Sleep(5);
        }
    }
}

}  // namespace tw::app::test
