// Helpers for the window tests: the real TForm1 built in the test process and driven
// as a user would, through keys in the system's input queue and window messages,
// with a watcher thread that deals with the modal boxes and dialogs it opens.
//
// No helper waits for a fixed time: each waits for what it needs (a window appears or
// closes, the focus moves, a dialog's thread answers, the keys typed have been taken
// from the queue), up to a generous time-out after which the test fails and says what
// did not happen. A loaded machine makes the tests slower, not flaky.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "application.h"
#include "form1.h"

namespace tw::app::test {

using namespace std::chrono_literals;

// How long a test waits for anything before it fails: far beyond what any step takes,
// even on a loaded machine.
inline constexpr std::chrono::milliseconds kPatience = 10s;

std::string WindowText(HWND window);
std::string ClassName(HWND window);

// A window's rectangle relative to the client area of `reference`.
RECT RectIn(HWND window, HWND reference);

// Presses the keys of a chord one after the other and lets them go in reverse order:
// {VK_MENU, 'L'} is Alt+L. Returns at once; FormTest::Type also waits for them.
void PressKeys(std::initializer_list<WORD> chord);

// Checks `condition` every few milliseconds until it holds or `atMost` has passed;
// returns whether it held. For what another thread or process does.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds atMost = kPatience);

// Waits until the thread of `window` (of this process or another) handles sent
// messages: a dialog's thread does so from the dialog's own message loop, once the
// dialog has been made and filled. False when it did not within `atMost`.
bool Answers(HWND window, std::chrono::milliseconds atMost = kPatience);

// The children of `window` whose class is `className`, in Z order.
std::vector<HWND> ChildrenOfClass(HWND window, const std::string& className);

// What a message box showed.
struct MessageBoxSeen {
    std::string caption;
    std::string text;
    bool errorIcon = false;
    bool warningIcon = false;
    std::vector<std::string> buttons;
    int defaultButton = 0;  // the number of the button that Enter presses (IDNO, ...)
};
MessageBoxSeen ReadMessageBox(HWND box);

// Deals with every dialog or box (class "#32770") that this thread opens while the
// watcher lives: `action` runs on the watcher's own thread once the dialog waits for
// input, and must close the dialog, for instance by pressing a button; this thread
// meanwhile runs the dialog's loop.
class DialogWatcher {
  public:
    // The dialogs that `owner` opens.
    DialogWatcher(HWND owner, std::function<void(HWND dialog)> action);
    // The dialogs with the caption `caption`, whatever their owner.
    DialogWatcher(std::string caption, std::function<void(HWND dialog)> action);
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;
    ~DialogWatcher();

    int Seen() const noexcept { return seen_; }

  private:
    DialogWatcher(std::function<bool(HWND)> wanted, std::function<void(HWND)> action);
    void Watch();

    DWORD dialogThread_;
    std::function<bool(HWND)> wanted_;
    std::function<void(HWND)> action_;
    std::atomic<bool> stop_{false};
    std::atomic<int> seen_{0};
    std::thread watcher_;
};

// Writes `bytes` into a file whose name may hold characters the ANSI code page lacks
// (the test's helpers for ANSI names cannot make one); a failure fails the test.
void WriteWideNamedFile(const std::filesystem::path& name, std::string_view bytes);

// Handles every message left in this thread's queue and drops the request to end the
// message loop that a closed main window leaves there, so that the thread's next loop
// (a box's, a later window's) runs. Returns whether there was one.
bool DropQuitRequest();

// Presses a dialog's button by its number, as a click would; returns at once.
void PressDialogButton(HWND dialog, int id);

// A shown TForm1 with its application object, as start-up makes them; active, with
// the focus in Edit1.
class FormTest : public ::testing::Test {
  protected:
    FormTest();
    ~FormTest() override;

    // Handles every message waiting in this thread's queue, with the dialog manager,
    // then returns: what a synchronous call (a sent click) left behind is done.
    void ProcessPending();
    // Handles this thread's messages until `condition` holds; fails the test, saying
    // `what` did not happen, when it does not within `atMost`. Returns whether it held.
    bool PumpUntil(const std::function<bool()>& condition, const std::string& what,
                   std::chrono::milliseconds atMost = kPatience);
    // Types a chord (as PressKeys) and handles messages until this thread has taken
    // every key of it from the queue and handled it, the boxes and dialogs the keys
    // open included. Also where a key must do nothing: afterwards it has had its chance.
    void Type(std::initializer_list<WORD> chord);
    // Handles messages until the window is active again, as it is once a box or dialog
    // that it opened has gone (under Wine that can take a few messages).
    void PumpUntilActive();

    TApplication application_{"TW-ReportDef-Saver"};
    std::unique_ptr<TForm1> form_;
};

// Checks after every test that it left nothing for the next one in this process: no
// window of the test's thread, no quit request in its queue, the standard handles, the
// console and the working folder as they were. A test that leaves any fails, naming it.
class LeftoverCheck : public ::testing::EmptyTestEventListener {
  public:
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

  private:
    HANDLE standardHandles_[3] = {};
    bool console_ = false;
    std::string workingFolder_;
};

}  // namespace tw::app::test
