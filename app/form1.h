// TForm1, the program's one window: the file name, the report type, the browse,
// load, save and close buttons, and the working fields of the save and load.
#pragma once

#include <windows.h>

#include "application.h"
#include "controls.h"
#include "form_fonts.h"
#include "form_layout.h"
#include "layout_steps.h"
#include "open_dialog.h"
#include "registry_store_win32.h"
#include "report_transfer.h"
#include "window_base.h"
#include "window_dpi.h"

namespace tw::app {

class TForm1 : public WindowBase {
  public:
    // Creates the window hidden, with its controls, from the stored layout, at the DPI
    // that `perWindowDpi` tells; without it (before Windows 10 1607), at the system
    // DPI. Throws EWindowError when a window cannot be made; nothing of it is left then.
    explicit TForm1(TApplication& application,
                    GetDpiForWindowFunction perWindowDpi = FindGetDpiForWindow());
    ~TForm1();

    // Components, in declaration order.
    TControl Edit1;
    TControl Button1;
    TRadioGroup RadioGroup1;
    TBitBtn BitBtn1;
    TBitBtn BitBtn2;
    TBitBtn BitBtn3;
    TOpenDialog OpenDialog1;
    TControl Label1;

    // Click handlers; `sender` is the clicked control, not used. Failures leave them
    // as exceptions, which the window's message processing shows.
    void BitBtn1Click(HWND sender);  // load
    void BitBtn2Click(HWND sender);  // save
    void Button1Click(HWND sender);  // browse

    // Once the window shows: puts back a step of this user's that was killed half-way,
    // where the lock can be had within a second (else a later step does), and tells of
    // it in a box.
    void RecoverAtStart();

  private:
    void CreateControls();
    void ApplyFonts();
    void PlaceControls();
    void ChangeDpi(UINT dpi, const RECT& suggested);
    HWND& HandleOf(ControlId id);
    const TBitBtn* BitBtnOf(UINT id) const;

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ShowException(const std::exception_ptr& failure) const noexcept override;
    void HandleCommand(int id, int code, HWND control);
    void HandleActivate(WPARAM wParam);
    void PressFocusedButton() const;
    // Runs `step` under the lock against other instances, after putting back a step
    // that was killed (told in a box).
    template <typename Step>
    void UnderLock(unsigned waitMilliseconds, Step step);
    void TellRecovered(const std::vector<RecoveredStep>& recovered) const;

    TApplication& application_;
    UINT dpi_ = kLayoutDpi;
    FormFonts fonts_;
    HWND lastFocus_ = nullptr;  // the control that gets the focus back on activation

    // The working fields of the save and load, over the current user's registry.
    tw::Win32RegistryStore registry_;
    tw::ReportTransfer transfer_{registry_};
};

}  // namespace tw::app
