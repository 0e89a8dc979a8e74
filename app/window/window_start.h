// The program with its window: the application object with its title, Form1 created
// hidden from its stored layout, then the message loop until the window has closed.
// When the windows cannot be made, a box says why and the program ends with an exit
// code other than 0.
#pragma once

#include <optional>
#include <string>

#include "file_to_open.h"
#include "program_name.h"

namespace tw::app {

inline constexpr int kStartFailed = 1;

// Runs the window shown as `showCommand` asks (WinMain's nCmdShow), with the name of
// `file` in File-Name where the program was started with one. Returns 0 when the window
// has closed, kStartFailed when it could not be made.
int RunWindowed(int showCommand, const std::optional<TakenName>& file = std::nullopt) noexcept;

// The text of the box that reports a failed start: a fixed first line, then `reason`.
std::string StartFailureText(const std::string& reason);

}  // namespace tw::app
