// The files dropped onto the window (WM_DROPFILES), as the drop names them, in UTF-16.
// shell32, whose functions read a drop, is loaded at the first drop, never at start-up,
// where the many DLLs it brings along would slow every start.
#pragma once

#include <windows.h>
// After <windows.h>, which it needs: the drop's handle only, no function of shell32.
#include <shellapi.h>

#include <string>
#include <vector>

namespace tw::app {

class DroppedFiles {
  public:
    // Owns `drop` from here on: it is finished (DragFinish) when this goes, whatever
    // happens meanwhile.
    explicit DroppedFiles(HDROP drop) noexcept;
    DroppedFiles(const DroppedFiles&) = delete;
    DroppedFiles& operator=(const DroppedFiles&) = delete;
    ~DroppedFiles();

    // The names, in the drop's order; none where shell32 cannot be had.
    std::vector<std::u16string> Names() const;

  private:
    using QueryFunction = UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT);
    using FinishFunction = void(WINAPI*)(HDROP);

    HDROP drop_;
    QueryFunction query_;
    FinishFunction finish_;
};

}  // namespace tw::app
