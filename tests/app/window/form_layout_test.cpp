// The window as it opens: every control's class, text, place, size and font, the
// window's own place, size, caption and frame, the first choice and the focus; that
// every control fits the smallest client area the window gets (Windows 10 and 11); and
// that resizing the window moves no control.
#include "form_layout.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "app_test_support.h"
#include "win32_owners.h"
#include "window_class.h"

namespace tw::app::test {
namespace {

struct ExpectedControl {
    ControlId id;
    const char* className;
    std::string text;  // Windows-1252 bytes
    RECT place;        // in the client area; for an option, in the group box
    bool tabStop;
    int fontHeight;
};

constexpr RECT At(int left, int top, int width, int height) {
    return RECT{left, top, left + width, top + height};
}

const ExpectedControl kControls[] = {
    {kLabel1, "Static", "File-Name", At(8, 40, 63, 16), false, -13},
    {kEdit1, "Edit", "", At(80, 40, 121, 21), true, -11},
    {kBitBtn1, "Button", "&Laden", At(32, 184, 91, 25), true, -11},
    {kBitBtn2, "Button", "&Speichern", At(144, 184, 89, 25), true, -11},
    {kButton1, "Button", "...", At(200, 40, 25, 25), true, -11},
    {kRadioGroup1, "Button", "Report-Typ", At(264, 40, 129, 89), false, -11},
    {kOptionTabelle, "Button", "Tabelle", At(8, 15, 119, 23), true, -11},
    {kOptionListe, "Button", "Liste", At(8, 38, 119, 23), false, -11},
    {kOptionEinzelComic, "Button", "Einzel-Comic", At(8, 61, 119, 23), false, -11},
    {kBitBtn3, "Button",
     "S&chlie\xDF"
     "en",
     At(296, 184, 91, 25), true, -11},
    // The band below the buttons: the status text, empty at start, and Rückgängig.
    {kLabel2, "Static", "", At(8, 213, 280, 26), false, -11},
    {kButton2, "Button",
     "&R\xFC"
     "ckg\xE4ngig",
     At(296, 213, 91, 25), true, -11},
};

bool IsOption(ControlId id) {
    return id == kOptionTabelle || id == kOptionListe || id == kOptionEinzelComic;
}

std::string RectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

class FormLayoutTest : public FormTest {
  protected:
    HWND Control(ControlId id) const { return GetDlgItem(form_->Handle(), id); }

    RECT PlaceOf(const ExpectedControl& control) const {
        HWND reference = IsOption(control.id) ? Control(kRadioGroup1) : form_->Handle();
        return RectIn(Control(control.id), reference);
    }
};

TEST_F(FormLayoutTest, EveryControlHasItsClassTextPlaceSizeAndFont) {
    for (const ExpectedControl& control : kControls) {
        SCOPED_TRACE(control.text);
        HWND window = Control(control.id);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(ClassName(window), control.className);
        EXPECT_EQ(WindowText(window), control.text);
        EXPECT_EQ(RectText(PlaceOf(control)), RectText(control.place));
        EXPECT_EQ((GetWindowLongA(window, GWL_STYLE) & WS_TABSTOP) != 0, control.tabStop);
        EXPECT_TRUE(IsWindowVisible(window));

        LOGFONTA font{};
        auto handle = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
        ASSERT_NE(GetObjectA(handle, sizeof font, &font), 0);
        EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
        EXPECT_EQ(font.lfHeight, control.fontHeight);
        EXPECT_EQ(font.lfWeight, FW_NORMAL);
        EXPECT_FALSE(font.lfItalic);
        EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    }
}

// The face asked for is the face the system draws with (fonts-wine provides it).
TEST_F(FormLayoutTest, WindowFontIsRealisedAsMsSansSerif) {
    WindowDc dc(form_->Handle());
    for (ControlId id : {kEdit1, kLabel1}) {
        auto font = reinterpret_cast<HFONT>(SendMessageA(Control(id), WM_GETFONT, 0, 0));
        HGDIOBJ previous = SelectObject(dc.Get(), font);
        char face[LF_FACESIZE] = {};
        GetTextFaceA(dc.Get(), sizeof face, face);
        SelectObject(dc.Get(), previous);
        EXPECT_STREQ(face, "MS Sans Serif");
    }
}

// What the frame of a sizeable window with a title bar takes, at 96 dpi: the title bar
// above, and on each side the sizing border with the padding around it.
struct FrameMetrics {
    int caption;       // SM_CYCAPTION
    int sizeFrame;     // SM_CXSIZEFRAME (= SM_CYSIZEFRAME)
    int paddedBorder;  // SM_CXPADDEDBORDER
};

// Windows 10 and 11 at 96 dpi: what their AdjustWindowRectEx adds to a client area for
// WS_OVERLAPPEDWINDOW (8 on each side, 31 above).
constexpr FrameMetrics kWindows10Frame{23, 4, 4};

// The client area of a window of `outer` size with this frame, as AdjustWindowRectEx
// works it out the other way round.
SIZE ClientSize(SIZE outer, const FrameMetrics& frame) {
    const int border = frame.sizeFrame + frame.paddedBorder;
    return SIZE{outer.cx - 2 * border, outer.cy - frame.caption - 2 * border};
}

// The arithmetic is the system's: with this system's own metrics it gives what its
// AdjustWindowRectEx and the window's client area say.
TEST_F(FormLayoutTest, ClientAreaArithmeticIsTheSystems) {
    const FrameMetrics here{GetSystemMetrics(SM_CYCAPTION), GetSystemMetrics(SM_CXSIZEFRAME),
                            GetSystemMetrics(SM_CXPADDEDBORDER)};
    ASSERT_EQ(GetSystemMetrics(SM_CYSIZEFRAME), here.sizeFrame);
    RECT adjusted{0, 0, 420, 243};
    ASSERT_TRUE(AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, FALSE, 0));
    const SIZE back =
        ClientSize(SIZE{adjusted.right - adjusted.left, adjusted.bottom - adjusted.top}, here);
    EXPECT_EQ(back.cx, 420);
    EXPECT_EQ(back.cy, 243);

    RECT client{};
    GetClientRect(form_->Handle(), &client);
    const SIZE expected = ClientSize(SIZE{436, 282}, here);
    EXPECT_EQ(client.right, expected.cx);
    EXPECT_EQ(client.bottom, expected.cy);
}

// On Windows 10 and 11 the window's 436 x 282 leave a client area of 420 x 243, less than
// Wine's theme leaves: every control lies inside it, the band below the buttons too.
TEST_F(FormLayoutTest, EveryControlFitsTheClientAreaOfWindows10And11) {
    const SIZE client = ClientSize(SIZE{436, 282}, kWindows10Frame);
    ASSERT_EQ(client.cx, 420);
    ASSERT_EQ(client.cy, 243);
    for (const ControlLayout& control : kForm1Controls) {
        SCOPED_TRACE(control.name);
        const RECT place = ControlRect(control, kLayoutDpi);
        EXPECT_GE(place.left, 0);
        EXPECT_GE(place.top, 0);
        EXPECT_LE(place.right, client.cx);
        EXPECT_LE(place.bottom, client.cy);
    }
    // The band: below the three buttons, and the status text clear of Rückgängig.
    const RECT status = ControlRect(LayoutOf(kLabel2), kLayoutDpi);
    const RECT undo = ControlRect(LayoutOf(kButton2), kLayoutDpi);
    for (ControlId button : {kBitBtn1, kBitBtn2, kBitBtn3}) {
        EXPECT_GE(status.top, ControlRect(LayoutOf(button), kLayoutDpi).bottom);
        EXPECT_GE(undo.top, ControlRect(LayoutOf(button), kLayoutDpi).bottom);
    }
    EXPECT_LE(status.right, undo.left);
}

TEST_F(FormLayoutTest, WindowOpensAtItsPlaceWithCaptionFrameAndColour) {
    HWND window = form_->Handle();
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(RectText(outer), RectText(At(300, 191, 436, 282)));
    EXPECT_EQ(ClassName(window), "TForm1");
    EXPECT_EQ(WindowText(window), "TW Report-Format-Saver");
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    for (LONG part : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) {
        EXPECT_EQ(style & part, part) << std::hex << part;
    }
    EXPECT_EQ(GetMenu(window), nullptr);
    EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, WS_EX_ACCEPTFILES);
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(IsZoomed(window));
    EXPECT_FALSE(IsIconic(window));
}

// The task bar shows the application's title and the program icon; the window itself
// has no entry, being owned by the application's window, and shows the same icon.
TEST_F(FormLayoutTest, TaskBarEntryCarriesTheApplicationTitleAndIcon) {
    HWND owner = GetWindow(form_->Handle(), GW_OWNER);
    ASSERT_EQ(owner, application_.Handle());
    EXPECT_EQ(WindowText(owner), "TW-ReportDef-Saver");
    EXPECT_TRUE(IsWindowVisible(owner));
    EXPECT_EQ(GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);

    const HICON icon = ProgramIcon(GetSystemMetrics(SM_CXICON));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrA(owner, GCLP_HICON)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrA(form_->Handle(), GCLP_HICON)), icon);
}

TEST_F(FormLayoutTest, StartsWithEmptyFileNameTabelleChosenAndEdit1Focused) {
    EXPECT_EQ(WindowText(Control(kEdit1)), "");
    EXPECT_EQ(WindowText(Control(kLabel2)), "");
    EXPECT_FALSE(IsWindowEnabled(Control(kButton2))) << "no step to undo yet";
    EXPECT_EQ(form_->RadioGroup1.ItemIndex(), 0);
    EXPECT_EQ(SendMessageA(Control(kOptionTabelle), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(Control(kOptionListe), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(Control(kOptionEinzelComic), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(GetFocus(), Control(kEdit1));
    EXPECT_EQ(GetForegroundWindow(), form_->Handle());
}

// Edit1 takes names of any length: far more than a path, and more than an edit
// control's own default limit of 30000 characters.
TEST_F(FormLayoutTest, Edit1HasNoLengthLimitOfItsOwn) {
    const std::string longName(40000, 'a');
    SetWindowTextA(Control(kEdit1), longName.c_str());
    EXPECT_EQ(form_->Edit1.Text(), longName);
}

struct Resize {
    const char* name;
    void (*apply)(HWND);
};

const Resize kResizes[] = {
    {"larger", [](HWND w) { SetWindowPos(w, nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER); }},
    {"smaller",
     [](HWND w) { SetWindowPos(w, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER); }},
    {"maximised", [](HWND w) { ShowWindow(w, SW_MAXIMIZE); }},
};

TEST_F(FormLayoutTest, ResizingOrMaximisingMovesNoControl) {
    for (const Resize& resize : kResizes) {
        SCOPED_TRACE(resize.name);
        ShowWindow(form_->Handle(), SW_RESTORE);
        resize.apply(form_->Handle());
        ProcessPending();
        for (const ExpectedControl& control : kControls) {
            SCOPED_TRACE(control.text);
            EXPECT_EQ(RectText(PlaceOf(control)), RectText(control.place));
        }
    }
}

// Moved to a screen of 144 dpi, everything grows by half: edges, fonts and the
// suggested frame. Controls that meet at 96 dpi still meet.
TEST_F(FormLayoutTest, AtAnotherDpiLayoutAndFontsScaleInProportion) {
    RECT suggested{300, 191, 300 + 654, 191 + 423};
    SendMessageA(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    ProcessPending();
    RECT frame{};
    GetWindowRect(form_->Handle(), &frame);
    EXPECT_EQ(RectText(frame), RectText(suggested));
    for (const ExpectedControl& control : kControls) {
        SCOPED_TRACE(control.text);
        // Edges in the client area, half a pixel rounded up.
        const POINT origin = IsOption(control.id) ? POINT{264, 40} : POINT{0, 0};
        auto scale = [](LONG edge) { return (edge * 3 + 1) / 2; };
        const RECT& at96 = control.place;
        const RECT scaled{scale(origin.x + at96.left) - scale(origin.x),
                          scale(origin.y + at96.top) - scale(origin.y),
                          scale(origin.x + at96.right) - scale(origin.x),
                          scale(origin.y + at96.bottom) - scale(origin.y)};
        EXPECT_EQ(RectText(PlaceOf(control)), RectText(scaled));
        LOGFONTA font{};
        auto handle = reinterpret_cast<HFONT>(SendMessageA(Control(control.id), WM_GETFONT, 0, 0));
        ASSERT_NE(GetObjectA(handle, sizeof font, &font), 0);
        EXPECT_EQ(font.lfHeight, control.fontHeight == -11 ? -16 : -20);  // 8 pt, 10 pt
    }
}

}  // namespace
}  // namespace tw::app::test
