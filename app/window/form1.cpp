// TForm1: creation from the stored layout, message dispatch and the click handlers.
#include "form1.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "ansi_code_page.h"
#include "dropped_files.h"
#include "error_box.h"
#include "instance_lock.h"
#include "resource_ids.h"
#include "scope_exit.h"
#include "undo_lookup.h"
#include "win32_owners.h"
#include "window_messages.h"

namespace tw::app {
namespace {

constexpr char kWindowClass[] = "TForm1";
constexpr char kBrowseFilter[] = "TW Report-Description (*.twr)|*.twr";
// Posted to the window once it is made, so that the boxes of its start show over it.
constexpr UINT kStartMessage = WM_APP + 1;
// A start waits this long for another instance's step; then a later step recovers.
constexpr unsigned kStartWaitMilliseconds = 1000;

}  // namespace

TForm1::TForm1(TApplication& application, GetDpiForWindowFunction perWindowDpi)
    : application_(application) {
    HINSTANCE module = GetModuleHandleA(nullptr);
    // Sizeable, with system menu, minimise and maximise boxes; placed where the layout
    // says, not by the system. Files dropped onto it give their name to File-Name.
    const std::string caption(kForm1Layout.caption);
    CreateHandle({kWindowClass, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), WS_EX_ACCEPTFILES,
                  caption.c_str(), WS_OVERLAPPEDWINDOW, kForm1Layout.left, kForm1Layout.top,
                  kForm1Layout.width, kForm1Layout.height, application_.Handle()});
    dpi_ = WindowDpi(Handle(), perWindowDpi);
    if (dpi_ != kLayoutDpi) {
        const SIZE size = FormSize(dpi_);
        SetWindowPos(Handle(), nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    BitBtn1.Glyph = LoadGlyph(module, IDB_LOAD_GLYPH);
    BitBtn2.Glyph = LoadGlyph(module, IDB_SAVE_GLYPH);
    BitBtn3.Glyph = LoadGlyph(module, IDB_CLOSE_GLYPH);
    CreateControls();
    RadioGroup1.SetItemIndex(0);
    lastFocus_ = Edit1.Handle;
    // Access keys are always underlined and focus frames always shown, also before the
    // first key is pressed.
    SendMessageA(Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL | UISF_HIDEFOCUS),
                 0);
    application_.SetMainForm(Handle());
}

TForm1::~TForm1() {
    DestroyHandle();
}

void TForm1::ShowException(const std::exception_ptr& failure) const noexcept {
    application_.ShowException(failure);
}

HWND& TForm1::HandleOf(ControlId id) {
    switch (id) {
        case kLabel1:
            return Label1.Handle;
        case kEdit1:
            return Edit1.Handle;
        case kBitBtn1:
            return BitBtn1.Handle;
        case kBitBtn2:
            return BitBtn2.Handle;
        case kButton1:
            return Button1.Handle;
        case kRadioGroup1:
            return RadioGroup1.Handle;
        case kOptionTabelle:
            return RadioGroup1.Items[0];
        case kOptionListe:
            return RadioGroup1.Items[1];
        case kOptionEinzelComic:
            return RadioGroup1.Items[2];
        case kBitBtn3:
            return BitBtn3.Handle;
        case kLabel2:
            return Label2.Handle;
        case kButton2:
            return Button2.Handle;
    }
    throw std::out_of_range("no such control");
}

ReportType TForm1::ChosenType() const {
    return static_cast<ReportType>(RadioGroup1.ItemIndex());
}

const TBitBtn* TForm1::BitBtnOf(UINT id) const {
    switch (id) {
        case kBitBtn1:
            return &BitBtn1;
        case kBitBtn2:
            return &BitBtn2;
        case kBitBtn3:
            return &BitBtn3;
        default:
            return nullptr;
    }
}

void TForm1::CreateControls() {
    HINSTANCE module = GetModuleHandleA(nullptr);
    fonts_ = CreateFormFonts(dpi_);
    // Created in table order, each at the bottom of the Z order: that is the Tab order.
    for (const ControlLayout& control : kForm1Controls) {
        const RECT place = ControlRect(control, dpi_);
        SetLastError(0);
        HWND child = CreateWindowExA(
            control.exStyle, control.windowClass, std::string(control.text).c_str(), control.style,
            place.left, place.top, place.right - place.left, place.bottom - place.top, Handle(),
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), module, nullptr);
        if (child == nullptr) {
            throw EWindowError(control.windowClass, GetLastError());
        }
        HandleOf(control.id) = child;
    }
    // No length limit of its own: as long as the edit control can hold.
    SendMessageA(Edit1.Handle, EM_SETLIMITTEXT, 0, 0);
    ApplyFonts();
}

void TForm1::ApplyFonts() {
    for (const ControlLayout& control : kForm1Controls) {
        HFONT font = control.font == FontRole::Label ? fonts_.label.get() : fonts_.window.get();
        SendMessageA(HandleOf(control.id), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

void TForm1::PlaceControls() {
    for (const ControlLayout& control : kForm1Controls) {
        const RECT place = ControlRect(control, dpi_);
        SetWindowPos(HandleOf(control.id), nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TForm1::ChangeDpi(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    FormFonts fonts = CreateFormFonts(dpi_);
    std::swap(fonts_, fonts);
    ApplyFonts();  // the old fonts go only once no control uses them
    PlaceControls();
    ShowStatus(status_);  // the name in it shortened anew for the new font
    SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The box comes once the lock is let go, so that no other instance waits for the user.
template <typename Step>
std::vector<RecoveredStep> TForm1::UnderLock(unsigned waitMilliseconds, Step step) {
    std::vector<RecoveredStep> recovered;
    try {
        const InstanceLock lock(InstanceLock::UserLockName(), waitMilliseconds);
        UndoRecords records(platform::SystemFiles(), UserRecordPlace());
        LayoutSteps steps(lock, registry_, platform::SystemFiles(), records);
        recovered = steps.RecoverKilledSteps();
        step(steps);
    } catch (...) {
        TellRecovered(recovered);
        throw;
    }
    TellRecovered(recovered);
    return recovered;
}

void TForm1::TellRecovered(const std::vector<RecoveredStep>& recovered) const {
    if (recovered.empty()) {
        return;
    }
    std::string text;
    for (const RecoveredStep& step : recovered) {
        text += (text.empty() ? "" : "\n") + RecoveredStepMessage(step);
        for (const std::string& key : step.keysKept) {
            text += "\n" + KeptKeyMessage(key);
        }
    }
    ShowNoticeBox(Handle(), application_.Title(), text);
}

void TForm1::RecoverAtStart() {
    PostMessageA(Handle(), kStartMessage, 0, 0);
}

void TForm1::OpenFile(const TakenName& file) {
    if (file.name) {
        PutFileName(*file.name);
    } else {
        startRefusal_ = file.refusal;
    }
}

// Handled before any input, posted messages coming first: the user acts only after it.
void TForm1::StartShown() {
    std::exception_ptr failure;
    try {
        const std::vector<RecoveredStep> recovered =
            UnderLock(kStartWaitMilliseconds, [](LayoutSteps&) {});
        if (!recovered.empty()) {
            ShowStatus(RecoveredStatus(recovered));
        }
    } catch (const ELockBusy&) {
        // Another instance of this user is at work: said, and the next step puts back
        // what was killed. A lock that cannot be had at all is shown as a failure below.
        const std::string text(messages::kStatusOtherInstanceBusy);
        ShowStatus(StatusText{text, {}, {}, text});
    } catch (...) {
        failure = std::current_exception();  // shown after the rest of the start
    }
    UpdateUndoButton();
    if (!startRefusal_.empty()) {
        ShowErrorBox(Handle(), application_.Title(), startRefusal_);
        startRefusal_.clear();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TForm1::UpdateUndoButton() noexcept {
    bool enabled = false;
    try {
        UndoRecords records(platform::SystemFiles(), UserRecordPlace());
        enabled = HasStepToUndo(records, ChosenType());
    } catch (...) {
        // No records to be had: nothing to undo.
    }
    if (!enabled && GetFocus() == Button2.Handle) {
        SetFocus(Edit1.Handle);  // a disabled button would keep the keys from the window
    }
    EnableWindow(Button2.Handle, enabled);
}

bool TForm1::FitsStatusLabel(const std::string& text) const {
    RECT room{};
    GetClientRect(Label2.Handle, &room);
    const WindowDc dc(Label2.Handle);
    const SelectedObject font(dc.Get(), fonts_.window.get());
    // As the label draws it: broken at blanks only, so that a long name widens the text.
    RECT needed{0, 0, room.right, 0};
    DrawTextA(dc.Get(), text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    return needed.right <= room.right && needed.bottom <= room.bottom;
}

void TForm1::ShowStatus(const StatusText& status) noexcept {
    try {
        status_ = status;
        Label2.SetText(
            FittedText(status_, [this](const std::string& text) { return FitsStatusLabel(text); }));
    } catch (...) {
        Label2.SetText("");  // better nothing than what an earlier action did
    }
}

void TForm1::PutFileName(const std::string& name) {
    Edit1.SetText(name);
    // The caret behind the name, as after typing it.
    SendMessageA(Edit1.Handle, EM_SETSEL, name.size(), name.size());
}

bool TForm1::AskToGoOnWithoutRecord(RecordAction action, const std::string& reason) const {
    const std::string_view question = action == RecordAction::Load
                                          ? messages::kAskLoadWithoutRecord
                                          : messages::kAskUndoWithoutRecord;
    return AskWarningQuestion(Handle(), application_.Title(),
                              MessageWith(question, {ErrorBoxText(reason)}));
}

// First with a record of what the step changes. Where that cannot be written, the user
// is asked, with the lock let go so that no other instance waits for the answer; the
// step is then made anew, since another instance may have changed what it finds.
template <typename Step>
std::optional<TForm1::MadeStep> TForm1::ChangeLayout(RecordAction action, Step step) {
    RecordPolicy policy = RecordPolicy::Required;
    std::optional<MadeStep> made;
    try {
        std::optional<std::string> noRecord;
        UnderLock(InstanceLock::kWaitMilliseconds, [&](LayoutSteps& steps) {
            try {
                made = MadeStep{step(steps, policy), policy};
            } catch (const ERecordNotKept& e) {
                noRecord = e.Message();
            }
        });
        if (noRecord) {
            if (!AskToGoOnWithoutRecord(action, *noRecord)) {
                ShowStatus(NothingChangedStatus());
                return std::nullopt;
            }
            policy = RecordPolicy::InMemory;
            UnderLock(InstanceLock::kWaitMilliseconds, [&](LayoutSteps& steps) {
                made = MadeStep{step(steps, policy), policy};
            });
        }
    } catch (const EStepFailed& e) {
        ShowStatus(e.PutBack()
                       ? NothingChangedStatus()
                       : PartlyChangedStatus(ChosenType(), policy == RecordPolicy::Required));
        throw;
    } catch (...) {
        ShowStatus(NothingChangedStatus());
        throw;
    }
    return made;
}

// The load is whole or not at all, and keeps a record of what it changes.
void TForm1::BitBtn1Click(HWND) {
    const ScopeExit updated([this] { UpdateUndoButton(); });
    const ReportType type = ChosenType();
    const std::string fileName = Edit1.Text();
    const std::optional<MadeStep> made =
        ChangeLayout(RecordAction::Load, [&](LayoutSteps& steps, RecordPolicy policy) {
            return steps.Load(fileName, type, policy);
        });
    if (made) {
        ShowStatus(LoadedStatus(type, made->result, made->policy));
    }
}

// Under the lock too, so that a save never reads a load half-way.
void TForm1::BitBtn2Click(HWND) {
    const ScopeExit updated([this] { UpdateUndoButton(); });  // the lock may have recovered
    const ReportType type = ChosenType();
    const std::string fileName = Edit1.Text();
    SaveResult saved;
    try {
        UnderLock(InstanceLock::kWaitMilliseconds,
                  [&](LayoutSteps&) { saved = transfer_.Save(fileName, type); });
    } catch (...) {
        ShowStatus(SaveFailedStatus());
        throw;
    }
    ShowStatus(SavedStatus(fileName, type, saved));
}

// Does what /undo does: the newest record of the chosen type back, after a record of
// its own, so that a second click returns.
void TForm1::Button2Click(HWND) {
    const ScopeExit updated([this] { UpdateUndoButton(); });
    const ReportType type = ChosenType();
    const std::optional<MadeStep> made = ChangeLayout(
        RecordAction::Undo,
        [&](LayoutSteps& steps, RecordPolicy policy) { return steps.Undo(type, policy); });
    if (made && made->result.recovery) {
        ShowStatus(RecoveredStatus({*made->result.recovery}));  // that was the step
    } else if (made) {
        // The record undone and those it undid, read after the lock is let go: finished
        // records no step rewrites.
        UndoRecords records(platform::SystemFiles(), UserRecordPlace());
        const std::optional<UndoneLoad> undone = TraceUndone(
            made->result.source, [&](const std::string& name) { return records.ReadHeader(name); });
        ShowStatus(UndoneStatus(type, made->result, undone, made->policy));
    }
}

// The first name dropped. A folder is not taken; a name that the ANSI code page cannot
// hold, even in its short form, neither, and a box says why.
void TForm1::TakeDroppedFile(HDROP drop) {
    std::u16string name;
    {
        const DroppedFiles dropped(drop);  // finished before any box shows
        std::vector<std::u16string> names = dropped.Names();
        if (names.empty()) {
            return;
        }
        name = std::move(names.front());
    }
    if (IsFolder(name)) {
        ShowStatus(FolderNotTakenStatus(ShownInAnsiCodePage(name)));
        return;
    }
    const TakenName taken = TakeName(name);
    if (!taken.name) {
        ShowErrorBox(Handle(), application_.Title(), taken.refusal);
        return;
    }
    PutFileName(*taken.name);
}

void TForm1::Button1Click(HWND) {
    OpenDialog1.Filter = kBrowseFilter;
    if (OpenDialog1.Execute(Handle())) {
        Edit1.SetText(OpenDialog1.FileName);
    }
}

// Enter, which the dialog manager turns into IDOK, presses the button that has the
// focus and nothing else: the window has no default button.
void TForm1::PressFocusedButton() const {
    HWND focus = GetFocus();
    for (HWND button :
         {BitBtn1.Handle, BitBtn2.Handle, Button1.Handle, BitBtn3.Handle, Button2.Handle}) {
        if (focus == button) {
            SendMessageA(button, BM_CLICK, 0, 0);
        }
    }
}

void TForm1::HandleCommand(int id, int code, HWND control) {
    switch (id) {
        case IDOK:
            PressFocusedButton();
            return;
        case IDCANCEL:  // Escape: no cancel button
            return;
        default:
            break;
    }
    if (code != BN_CLICKED) {
        return;
    }
    switch (id) {
        case kBitBtn1:
            BitBtn1Click(control);
            break;
        case kBitBtn2:
            BitBtn2Click(control);
            break;
        case kButton1:
            Button1Click(control);
            break;
        case kBitBtn3:
            PostMessageA(Handle(), WM_CLOSE, 0, 0);
            break;
        case kButton2:
            Button2Click(control);
            break;
        case kOptionTabelle:
        case kOptionListe:
        case kOptionEinzelComic:
            RadioGroup1.UpdateTabStop();
            UpdateUndoButton();  // Rückgängig is for the chosen type
            break;
        default:
            break;
    }
}

// Keeps the focused control across deactivation; Edit1 has the focus the first time.
void TForm1::HandleActivate(WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(Handle(), focus)) {
            lastFocus_ = focus;
        }
    } else if (HIWORD(wParam) == 0) {  // not while minimised
        // Rückgängig may have been disabled meanwhile.
        const bool usable = lastFocus_ != nullptr && IsWindowEnabled(lastFocus_);
        SetFocus(usable ? lastFocus_ : Edit1.Handle);
    }
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            HandleCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (const TBitBtn* button = BitBtnOf(item.CtlID)) {
                DrawBitButton(item, button->Glyph, fonts_.window.get(), dpi_);
                return TRUE;
            }
            break;
        }
        case WM_ACTIVATE:
            HandleActivate(wParam);
            return 0;
        case WM_NEXTDLGCTL: {
            // The dialog manager asks for this on some keys: wParam names the control when
            // lParam is set, else the direction.
            HWND next = lParam != 0 ? reinterpret_cast<HWND>(wParam)
                                    : GetNextDlgTabItem(Handle(), GetFocus(), wParam != 0);
            if (next != nullptr) {
                SetFocus(next);
            }
            return 0;
        }
        case WM_SYSCOMMAND:
            // Minimising the main window minimises the application's task-bar entry,
            // which hides the window with it.
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                application_.Minimize();
                return 0;
            }
            break;
        case WM_DPICHANGED:
            // Sent from Windows 8.1 on, when the window moves to a screen of another DPI;
            // the earlier systems never send it, and the window keeps its system DPI.
            ChangeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case kStartMessage:
            StartShown();
            return 0;
        case WM_DROPFILES:
            TakeDroppedFile(reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_CLOSE:
            // At once, without a question.
            DestroyHandle();
            return 0;
        case WM_DESTROY:
            application_.Terminate();
            return 0;
        default:
            break;
    }
    return DefWindowProcA(Handle(), message, wParam, lParam);
}

}  // namespace tw::app
