// Helpers for the window tests: the real TForm1 built in the test process and driven
// as a user would, through keys in the system's input queue and window messages,
// with a watcher thread that deals with the modal boxes and dialogs it opens.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "application.h"
#include "form1.h"

namespace tw::app::test {

using namespace std::chrono_literals;

std::string WindowText(HWND window);
std::string ClassName(HWND window);

// A window's rectangle relative to the client area of `reference`.
RECT RectIn(HWND window, HWND reference);

// Presses the keys of a chord one after the other and lets them go in reverse order:
// {VK_MENU, 'L'} is Alt+L.
void PressKeys(std::initializer_list<WORD> chord);

// The children of `window` whose class is `className`, in Z order.
std::vector<HWND> ChildrenOfClass(HWND window, const std::string& className);

// What a message box showed.
struct MessageBoxSeen {
    std::string caption;
    std::string text;
    bool errorIcon = false;
    std::vector<std::string> buttons;
};
MessageBoxSeen ReadMessageBox(HWND box);

// Deals with every dialog or box (class "#32770") that `owner` opens while it lives:
// `action` runs on the watcher's own thread and must close the dialog, for instance
// by sending it a command; the owner's thread meanwhile runs the dialog's loop.
class DialogWatcher {
  public:
    DialogWatcher(HWND owner, std::function<void(HWND dialog)> action);
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;
    ~DialogWatcher();

    int Seen() const noexcept { return seen_; }

  private:
    HWND owner_;
    std::function<void(HWND)> action_;
    std::atomic<bool> stop_{false};
    std::atomic<int> seen_{0};
    std::thread thread_;
};

// Presses a dialog's button by its number, as a click would; returns at once.
void PressDialogButton(HWND dialog, int id);

// A shown TForm1 with its application object, as start-up makes them.
class FormTest : public ::testing::Test {
  protected:
    FormTest();
    ~FormTest() override;

    // Handles this thread's messages, with the dialog manager, until none came for a
    // while (or `atMost` has passed).
    void Pump(std::chrono::milliseconds atMost = 2000ms);

    TApplication application_{"TW-ReportDef-Saver"};
    std::unique_ptr<TForm1> form_;
};

}  // namespace tw::app::test
