// TForm1, the program's one window: the file name, the report type, the browse,
// load, save and close buttons, and the working fields of the save and load; below the
// buttons a status text that says what the last action did, and Rückgängig, which
// undoes the chosen report type's newest step.
#pragma once

#include <windows.h>

#include "application.h"
#include "controls.h"
#include "dropped_files.h"
#include "file_to_open.h"
#include "form_fonts.h"
#include "form_layout.h"
#include "layout_steps.h"
#include "open_dialog.h"
#include "registry_store_win32.h"
#include "report_transfer.h"
#include "status_text.h"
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
    TControl Label2;   // the status text
    TControl Button2;  // Rückgängig

    // Click handlers; `sender` is the clicked control, not used. Failures leave them
    // as exceptions, which the window's message processing shows.
    void BitBtn1Click(HWND sender);  // load
    void BitBtn2Click(HWND sender);  // save
    void Button1Click(HWND sender);  // browse
    void Button2Click(HWND sender);  // undo

    // A file the program was started with: its name into File-Name, or, where it has no
    // name in the ANSI code page, a box that says why, once the window shows.
    void OpenFile(const TakenName& file);

    // Once the window shows, before the user can act: puts back a step of this user's
    // that was killed half-way, where the lock can be had within a second (else a later
    // step does), and tells of it in a box and the status text; shows the box of a file
    // that could not be opened; and enables Rückgängig where there is a step to undo.
    void RecoverAtStart();

    // Looks up whether the chosen report type has a step to undo, and enables or
    // disables Rückgängig accordingly.
    void UpdateUndoButton() noexcept;

  private:
    void CreateControls();
    void ApplyFonts();
    void PlaceControls();
    void ChangeDpi(UINT dpi, const RECT& suggested);
    HWND& HandleOf(ControlId id);
    const TBitBtn* BitBtnOf(UINT id) const;
    ReportType ChosenType() const;

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ShowException(const std::exception_ptr& failure) const noexcept override;
    void HandleCommand(int id, int code, HWND control);
    void HandleActivate(WPARAM wParam);
    void PressFocusedButton() const;
    void TakeDroppedFile(HDROP drop);
    void StartShown();
    // Runs `step` under the lock against other instances, after putting back a step
    // that was killed (told in a box). Returns what was put back.
    template <typename Step>
    std::vector<RecoveredStep> UnderLock(unsigned waitMilliseconds, Step step);
    void TellRecovered(const std::vector<RecoveredStep>& recovered) const;
    // A load or an undo made, and how its state before was kept.
    struct MadeStep {
        StepResult result;
        RecordPolicy policy;
    };
    // Runs a load or an undo with a record of what it changes; where that record cannot
    // be written, asks whether to go on without one. None where the user declined. Sets
    // the status text where the step fails or is declined.
    template <typename Step>
    std::optional<MadeStep> ChangeLayout(RecordAction action, Step step);
    bool AskToGoOnWithoutRecord(RecordAction action, const std::string& reason) const;
    // Shows `status` in Label2, the name in it shortened to fit.
    void ShowStatus(const StatusText& status) noexcept;
    bool FitsStatusLabel(const std::string& text) const;
    void PutFileName(const std::string& name);

    TApplication& application_;
    UINT dpi_ = kLayoutDpi;
    FormFonts fonts_;
    HWND lastFocus_ = nullptr;  // the control that gets the focus back on activation
    StatusText status_;         // shown in Label2; fitted again at another DPI
    std::string startRefusal_;  // why the file the program was started with was not taken

    // The working fields of the save and load, over the current user's registry.
    tw::Win32RegistryStore registry_;
    tw::ReportTransfer transfer_{registry_};
};

}  // namespace tw::app
