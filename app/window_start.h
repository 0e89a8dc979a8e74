// The program with its window: the application object with its title, Form1 created
// hidden from its stored layout, then the message loop until the window has closed.
// When the windows cannot be made, a box says why and the program ends with an exit
// code other than 0.
#pragma once

#include <string>

namespace tw::app {

inline constexpr char kApplicationTitle[] = "TW-ReportDef-Saver";
inline constexpr int kStartFailed = 1;

// Runs the window shown as `showCommand` asks (WinMain's nCmdShow). Returns 0 when the
// window has closed, kStartFailed when it could not be made.
int RunWindowed(int showCommand) noexcept;

// The text of the box that reports a failed start: a fixed first line, then `reason`.
std::string StartFailureText(const std::string& reason);

}  // namespace tw::app
