// Helpers for the window tests.
#include "app_test_support.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace tw::app::test {

// The buffer has one char more than the reported length, for the terminating null that
// GetWindowTextA writes. The second resize cuts the text to what was really copied, as the
// reported length may be larger than that. A caption "Ja" gives a buffer of 3 and a copy of 2; no
// text gives a buffer of 1 and an empty string.
std::string WindowText(HWND window) {
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(
        static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A window that has gone leaves the zeroed buffer as it is, so the result is empty and equals no
// class name the callers look for.
std::string ClassName(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// "wb" empties a file that exists and writes the bytes without turning \n into \r\n. A short write
// only notes the failure, so that the file is still closed below.
void WriteWideNamedFile(const std::filesystem::path& name, std::string_view bytes) {
    std::FILE* file = _wfopen(name.c_str(), L"wb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot make " << name;
        return;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << name;
    }
    std::fclose(file);
}

// GetWindowRect gives screen coordinates, which HWND_DESKTOP names as the source. The RECT is
// converted as its two corner points, hence the 2. With the client area of `reference` starting at
// (100, 200), a window at (110, 220)-(210, 245) becomes (10, 20)-(110, 45).
RECT RectIn(HWND window, HWND reference) {
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, reference, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

namespace {

// A key that nothing in the window or its dialogs reacts to, typed after a chord: once
// the window's thread has taken it from the queue, it has taken every key before it.
constexpr WORD kSentinelKey = VK_F24;

// `flags` is 0 for a press and KEYEVENTF_KEYUP for a release. The system goes by the virtual key
// here; the scan code is filled in so that the message carries one, as from a keyboard.
void AddKey(std::vector<INPUT>& inputs, WORD key, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = flags;
    inputs.push_back(input);
}

// {VK_MENU, 'L'} becomes four inputs: Alt down, L down, L up, Alt up. Through the reverse order a
// modifier listed first is still held while the later keys go up.
std::vector<INPUT> ChordInputs(std::initializer_list<WORD> chord) {
    std::vector<INPUT> inputs;
    for (WORD key : chord) {
        AddKey(inputs, key, 0);
    }
    for (auto key = std::rbegin(chord); key != std::rend(chord); ++key) {
        AddKey(inputs, *key, KEYEVENTF_KEYUP);
    }
    return inputs;
}

// One call for the whole chord: SendInput does not let other input come between the events of one
// call. They go to whichever window has the keyboard focus in the foreground, so that must be
// settled beforehand.
void Send(std::vector<INPUT>& inputs) {
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    EXPECT_EQ(sent, inputs.size()) << "SendInput: " << GetLastError();
}

// Sees, on the thread that installed it, the sentinel key's release being taken from
// the queue, by whichever message loop of the thread takes it (a box's or a dialog's
// included).
class SentinelHook {
  public:
    // Install the hook before the keys are sent, or their release may pass unseen. The flag
    // belongs to the thread, not to the object, and is still true from an earlier chord, so it is
    // cleared here.
    SentinelHook() : hook_(SetWindowsHookExA(WH_KEYBOARD, Note, nullptr, GetCurrentThreadId())) {
        released_ = false;
        EXPECT_NE(hook_, nullptr) << "SetWindowsHookEx: " << GetLastError();
    }
    SentinelHook(const SentinelHook&) = delete;
    SentinelHook& operator=(const SentinelHook&) = delete;
    ~SentinelHook() {
        if (hook_ != nullptr) {
            UnhookWindowsHookEx(hook_);
        }
    }
    // Reads the calling thread's flag, so it must be asked on the thread that made the hook. Being
    // static, it can be handed to PumpUntil as the condition itself.
    static bool Released() noexcept { return released_; }

  private:
    // Bit 31 of `flags` is set when the key goes up. HC_ACTION leaves out the calls with
    // HC_NOREMOVE, where a loop has only peeked at the message and left it in the queue.
    static LRESULT CALLBACK Note(int code, WPARAM key, LPARAM flags) {
        constexpr LPARAM kReleased = LPARAM{1} << 31;
        if (code == HC_ACTION && key == kSentinelKey && (flags & kReleased) != 0) {
            released_ = true;
        }
        return CallNextHookEx(nullptr, code, key, flags);
    }

    // A hook procedure gets no pointer to an object, so the result has to lie in static storage.
    // Thread-local is enough, since the hook is called on the thread that installed it.
    static inline thread_local bool released_ = false;
    HHOOK hook_;
};

}  // namespace

void PressKeys(std::initializer_list<WORD> chord) {
    std::vector<INPUT> inputs = ChordInputs(chord);
    Send(inputs);
}

// The condition is asked before the clock, so it gets one try even with `atMost` at zero. No
// messages are handled in between: a condition that depends on the calling thread's own messages
// needs FormTest::PumpUntil instead.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds atMost) {
    const auto end = std::chrono::steady_clock::now() + atMost;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// WM_NULL does nothing in the receiver; only the fact that it was answered counts, not the result
// in `ignored`. Zero comes back for a time-out and also for a window that has gone.
bool Answers(HWND window, std::chrono::milliseconds atMost) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL,
                               static_cast<UINT>(atMost.count()), &ignored) != 0;
}

// Direct children only, not their own children. The class name must match exactly, case included.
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
    // Loaded without a module these are the system's shared icons, so the same icon has the same
    // handle and the box's icon can be told by comparing handles. Any other icon leaves both flags
    // false.
    const HICON errorIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(32513));    // IDI_HAND
    const HICON warningIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(32515));  // IDI_EXCLAMATION
    for (HWND child : ChildrenOfClass(box, "Static")) {
        // The icon and the text are both "Static" children; the type bits of the style tell them
        // apart. They have to be masked out, as the style holds other bits too.
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            const auto icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
            seen.errorIcon = icon == errorIcon;
            seen.warningIcon = icon == warningIcon;
        } else if (!WindowText(child).empty()) {
            seen.text = WindowText(child);
        }
    }
    for (HWND button : ChildrenOfClass(box, "Button")) {
        if (IsWindowVisible(button)) {
            seen.buttons.push_back(WindowText(button));
            // The button type is a value in the low bits, not a flag of its own, so it is masked
            // before comparing. With no such button visible, `defaultButton` stays 0.
            if ((GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                seen.defaultButton = GetDlgCtrlID(button);
            }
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

// Carries the search through the LPARAM of EnumThreadWindows. It only refers to the watcher's
// condition, so it must not outlive it; `found` stays null when nothing matches.
struct DialogSearch {
    const std::function<bool(HWND)>& wanted;
    HWND found = nullptr;
};

// The condition is asked last, so it sees only visible dialogs. FALSE ends the enumeration at the
// first match, leaving any further dialog to a later search.
BOOL CALLBACK FindDialog(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<DialogSearch*>(lParam);
    if (IsWindowVisible(window) && ClassName(window) == "#32770" && search->wanted(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// PeekMessageA rather than GetMessageA, since it returns when the queue is empty instead of
// waiting. The loop goes on after a WM_QUIT, which belongs to no window and so is noted instead of
// dispatched.
bool DropQuitRequest() {
    bool found = false;
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            found = true;
        } else {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return found;
}

DialogWatcher::DialogWatcher(HWND owner, std::function<void(HWND)> action)
    : DialogWatcher([owner](HWND dialog) { return GetWindow(dialog, GW_OWNER) == owner; },
                    std::move(action)) {}

DialogWatcher::DialogWatcher(std::string caption, std::function<void(HWND)> action)
    : DialogWatcher(
          [caption = std::move(caption)](HWND dialog) { return WindowText(dialog) == caption; },
          std::move(action)) {}

// Must be built on the thread that will open the dialogs, before the call that opens one, as that
// call returns only when the dialog has closed. The watcher's thread starts in the body, once the
// members it reads are set.
DialogWatcher::DialogWatcher(std::function<bool(HWND)> wanted, std::function<void(HWND)> action)
    : dialogThread_(GetCurrentThreadId()), wanted_(std::move(wanted)), action_(std::move(action)) {
    watcher_ = std::thread([this] { Watch(); });
}

void DialogWatcher::Watch() {
    while (!stop_) {
        DialogSearch search{wanted_};
        EnumThreadWindows(dialogThread_, FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) {
            std::this_thread::sleep_for(2ms);
            continue;
        }
        const HWND dialog = search.found;
        // Counted before the action runs, so the action already finds itself included. The next
        // search starts only after the waits below, so a dialog that closes is counted once.
        ++seen_;
        if (!Answers(dialog)) {
            ADD_FAILURE() << "the dialog \"" << WindowText(dialog) << "\" waits for no input";
        } else {
            action_(dialog);
        }
        // An action that failed to close it must not leave the test hanging.
        if (!WaitUntil([dialog] { return IsWindow(dialog) == FALSE; })) {
            ADD_FAILURE() << "the dialog \"" << WindowText(dialog) << "\" did not close";
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            WaitUntil([dialog] { return IsWindow(dialog) == FALSE; });
        }
    }
}

// Watch looks at `stop_` only between dialogs, about every 2 ms when there is none. The join keeps
// the members alive until the thread has finished with them.
DialogWatcher::~DialogWatcher() {
    stop_ = true;
    watcher_.join();
}

FormTest::FormTest() {
    form_ = std::make_unique<TForm1>(application_);
    application_.ShowMainForm(SW_SHOWNORMAL);
    // All three are needed before a test types: SendInput reaches the foreground window, and
    // within it the control with the focus.
    PumpUntil(
        [this] {
            return IsWindowVisible(form_->Handle()) && GetForegroundWindow() == form_->Handle() &&
                   GetFocus() == form_->Edit1.Handle;
        },
        "the window shown, active, with the focus in Edit1");
}

FormTest::~FormTest() {
    // A window that a test closed has left its request already, and the test's own
    // loop has dropped it.
    const bool open = IsWindow(form_->Handle()) != FALSE;
    form_.reset();
    // DropQuitRequest stands first so that it runs in either case; behind `!open` it would be
    // skipped for a window already closed, and its messages would stay in the queue.
    EXPECT_TRUE(DropQuitRequest() || !open) << "closing the main window did not end the loop";
}

void FormTest::ProcessPending() {
    application_.ProcessMessages();
}

// Each round handles messages, then asks the condition, then looks at the clock, so a condition
// that already holds succeeds even with no time left.
bool FormTest::PumpUntil(const std::function<bool()>& condition, const std::string& what,
                         std::chrono::milliseconds atMost) {
    const auto end = std::chrono::steady_clock::now() + atMost;
    for (;;) {
        application_.ProcessMessages();
        if (condition()) {
            return true;
        }
        // The wait below is the smaller of 5 ms and the time left: 5 with 4000 left, 3 with 3
        // left. MWMO_INPUTAVAILABLE lets it return for input that was already seen but is still in
        // the queue.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ADD_FAILURE() << "not within " << atMost.count() << " ms: " << what;
            return false;
        }
        // Back as soon as a message comes; the few milliseconds are for conditions
        // that change without one reaching this thread.
        MsgWaitForMultipleObjectsEx(0, nullptr,
                                    std::min<DWORD>(5, static_cast<DWORD>(left.count())),
                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

// For {VK_MENU, 'L'} six inputs go out in one call, the sentinel's press and release last. If a
// key opens a box, the box's own loop takes the sentinel; the flag is set all the same and is
// found once the box has closed.
void FormTest::Type(std::initializer_list<WORD> chord) {
    const SentinelHook sentinel;
    std::vector<INPUT> inputs = ChordInputs(chord);
    AddKey(inputs, kSentinelKey, 0);
    AddKey(inputs, kSentinelKey, KEYEVENTF_KEYUP);
    Send(inputs);
    if (PumpUntil(SentinelHook::Released,
                  "the keys typed reached the window (has it the keyboard focus?)")) {
        // What the last key's handler posted.
        application_.ProcessMessages();
    }
}

// GetActiveWindow speaks of this thread only, so the window need not be in the foreground of the
// system, as the constructor demands.
void FormTest::PumpUntilActive() {
    PumpUntil([this] { return GetActiveWindow() == form_->Handle(); }, "the window active again");
}

namespace {

BOOL CALLBACK NoteWindow(HWND window, LPARAM lParam) {
    // Wine and Windows give every thread that makes windows a hidden window of the
    // input method; it comes and goes with the thread, not with a test.
    const std::string name = ClassName(window);
    if (name != "IME" && name != "MSCTFIME UI") {
        reinterpret_cast<std::vector<std::string>*>(lParam)->push_back(name + " \"" +
                                                                       WindowText(window) + "\"");
    }
    return TRUE;
}

// GetConsoleCP gives 0 for a process without a console. Unlike a look at the standard handles,
// this holds when they are redirected.
bool HasConsole() {
    return GetConsoleCP() != 0;
}

std::string WorkingFolder() {
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof folder, folder);
    return folder;
}

}  // namespace

void LeftoverCheck::OnTestStart(const ::testing::TestInfo&) {
    int i = 0;
    for (DWORD id : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        standardHandles_[i++] = GetStdHandle(id);
    }
    console_ = HasConsole();
    workingFolder_ = WorkingFolder();
}

// GoogleTest calls this after the fixture is destroyed, so FormTest has already taken down its
// window. Failures noted here still count for the test that ended.
void LeftoverCheck::OnTestEnd(const ::testing::TestInfo& test) {
    const std::string who = std::string(test.test_suite_name()) + "." + test.name();
    std::vector<std::string> windows;
    EnumThreadWindows(GetCurrentThreadId(), NoteWindow, reinterpret_cast<LPARAM>(&windows));
    std::ostringstream names;
    for (const std::string& name : windows) {
        names << " " << name;
    }
    EXPECT_TRUE(windows.empty()) << who << " left windows:" << names.str();

    // Only WM_QUIT is looked for, and PM_REMOVE takes it out, so that one test's leftover does not
    // fail the next test too.
    MSG message{};
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        << who << " left a quit request in the queue";

    // Same order of handles as in OnTestStart, since the index alone pairs each with its earlier
    // value.
    int i = 0;
    for (DWORD id : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        EXPECT_EQ(GetStdHandle(id), standardHandles_[i++])
            << who << " left another standard handle " << id;
    }
    EXPECT_EQ(HasConsole(), console_) << who << (console_ ? " freed" : " left") << " a console";
    EXPECT_EQ(WorkingFolder(), workingFolder_) << who << " left another working folder";
}

}  // namespace tw::app::test
