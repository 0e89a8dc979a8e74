// The command-line mode: one save or load for a script, without any window.
#pragma once

#include <string>
#include <vector>

#include "exit_codes.h"

namespace tw::app {

// Runs what the arguments behind the program's name ask for, on the same save and load
// as the window's buttons, under the lock against other instances and after putting back
// a step that was killed; a load (and /undo) keeps an undo record of what it changes and
// writes nothing where that record cannot be written. Messages go to standard
// error: a failure's text as the error box would show it, or one line on success
// (unless /q); standard output carries only the file's lines (/save ""), /compare's
// changes or the usage (/?). Returns the exit code. The arguments are as the caller
// wrote them (UTF-16); one that the ANSI code page cannot hold exactly is a usage error.
int RunCommandLine(const std::vector<std::wstring>& arguments);

}  // namespace tw::app
