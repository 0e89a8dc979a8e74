// OpenDialog1: the system's open-file dialog, as the browse button uses it.
#pragma once

#include <windows.h>

#include <string>

namespace tw::app {

// The longest name the dialog can return, terminating NUL included; a longer choice
// fails, and a failure counts as Cancel.
inline constexpr DWORD kMaxFileName = MAX_PATH;

class TOpenDialog {
  public:
    // Description and pattern pairs, each part ended by "|": "Text (*.x)|*.x".
    std::string Filter;
    // The name confirmed at the last use; proposed at the next. Empty at first.
    std::string FileName;

    // Shows the dialog modally for `owner`, on the monitor that shows `owner`. True when
    // the user confirmed a name (then in FileName); false on Cancel or any failure,
    // which leave FileName as it was.
    bool Execute(HWND owner);
};

// The filter as the dialog takes it: every "|" a NUL, ended by two NULs.
std::string DialogFilter(const std::string& filter);

// Where a dialog of `size` stands on `monitor`: centred across, at one third of the
// free height down (both divisions truncate toward zero).
POINT DialogPlace(const RECT& monitor, SIZE size);

}  // namespace tw::app
