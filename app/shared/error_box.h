// The error box through which every failure of a click reaches the user.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tw::app {

// The message as the box shows it: a "." is added when the message is not empty and
// its last byte (unsigned, Windows-1252) lies above ".", so "...gefunden" gets one and
// "...für 'Bold'" does not.
std::string ErrorBoxText(std::string_view message);

// Shows `message` in a modal box owned by `owner`, with the error icon and OK alone.
void ShowErrorBox(HWND owner, const std::string& caption, std::string_view message);

// Shows `text` as it is in a modal box owned by `owner`, with the information icon and
// OK alone: news that is no failure.
void ShowNoticeBox(HWND owner, const std::string& caption, const std::string& text);

// Asks `text` in a modal box owned by `owner`, with the warning icon, Yes and No, and No
// as the button that Enter presses: whether to go on where going on is risky. True for
// Yes.
bool AskWarningQuestion(HWND owner, const std::string& caption, const std::string& text);

}  // namespace tw::app
