// The stored layout of TForm1: the one place where the window's place and size and
// each control's class, place, size, text and tab order live, at 96 dots per inch.
// Creating the window and rescaling it for another DPI both read this table.
#pragma once

#include <windows.h>

#include <array>
#include <string_view>

namespace tw::app {

inline constexpr UINT kLayoutDpi = 96;

// The window's place in screen pixels and its outer size, frame and title bar included.
struct FormLayout {
    std::string_view caption;
    int left;
    int top;
    int width;
    int height;
};
inline constexpr FormLayout kForm1Layout{"TW Report-Format-Saver", 300, 191, 436, 282};

// Every control uses the window font except Label1, which has its own, larger one.
enum class FontRole { Window, Label };
inline constexpr std::string_view kFontFace = "MS Sans Serif";
inline constexpr int kWindowFontPoints = 8;  // 11 pixels high at 96 dpi
inline constexpr int kLabelFontPoints = 10;  // 13 pixels

// Control numbers start above IDOK and IDCANCEL, which the dialog manager sends for
// Enter and Escape.
enum ControlId : int {
    kLabel1 = 100,
    kEdit1,
    kBitBtn1,
    kBitBtn2,
    kButton1,
    kRadioGroup1,
    kOptionTabelle,
    kOptionListe,
    kOptionEinzelComic,
    kBitBtn3,
    kLabel2,
    kButton2,
};

struct ControlLayout {
    std::string_view name;
    ControlId id;
    const char* windowClass;
    DWORD style;
    DWORD exStyle;
    // In the window's client area; for the options of RadioGroup1, in the group box.
    int left;
    int top;
    int width;
    int height;
    std::string_view text;
    // Place in the Tab order; -1 for none. The options share RadioGroup1's place: the
    // chosen one is the tab stop.
    int tabOrder;
    FontRole font;
    bool inRadioGroup;
};

inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kTabStop = WS_TABSTOP | WS_GROUP;

// In creation order, which is also the Z order and so the Tab order. Every control
// that takes the focus starts a group of its own (WS_GROUP), so that the arrow keys
// move only among the three options.
//
// Label2 and Button2 stand in the band below the three buttons, after the others in the
// Tab order. The band must fit the smallest client area the window gets: on Windows 10
// and 11 at 96 dpi, 420 x 243 (form_layout_test.cpp works it out from the frame).
inline constexpr std::array<ControlLayout, 12> kForm1Controls{{
    {"Label1", kLabel1, "Static", kChild | SS_LEFTNOWORDWRAP, 0, 8, 40, 63, 16, "File-Name", -1,
     FontRole::Label, false},
    {"Edit1", kEdit1, "Edit", kChild | kTabStop | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 80, 40, 121, 21,
     "", 0, FontRole::Window, false},
    {"BitBtn1", kBitBtn1, "Button", kChild | kTabStop | BS_OWNERDRAW, 0, 32, 184, 91, 25, "&Laden",
     1, FontRole::Window, false},
    {"BitBtn2", kBitBtn2, "Button", kChild | kTabStop | BS_OWNERDRAW, 0, 144, 184, 89, 25,
     "&Speichern", 2, FontRole::Window, false},
    {"Button1", kButton1, "Button", kChild | kTabStop | BS_PUSHBUTTON, 0, 200, 40, 25, 25, "...", 3,
     FontRole::Window, false},
    {"RadioGroup1", kRadioGroup1, "Button", kChild | WS_GROUP | BS_GROUPBOX, 0, 264, 40, 129, 89,
     "Report-Typ", 4, FontRole::Window, false},
    // The options share the height below the caption (89 - 13 - 5 = 71) evenly, 23
    // each; the first stands at the caption height + 1 + half the remainder (15).
    {"RadioGroup1.Items[0]", kOptionTabelle, "Button", kChild | WS_GROUP | BS_AUTORADIOBUTTON, 0, 8,
     15, 119, 23, "Tabelle", 4, FontRole::Window, true},
    {"RadioGroup1.Items[1]", kOptionListe, "Button", kChild | BS_AUTORADIOBUTTON, 0, 8, 38, 119, 23,
     "Liste", 4, FontRole::Window, true},
    {"RadioGroup1.Items[2]", kOptionEinzelComic, "Button", kChild | BS_AUTORADIOBUTTON, 0, 8, 61,
     119, 23, "Einzel-Comic", 4, FontRole::Window, true},
    {"BitBtn3", kBitBtn3, "Button", kChild | kTabStop | BS_OWNERDRAW, 0, 296, 184, 91, 25,
     "S&chließen", 5, FontRole::Window, false},
    // The status text: what the last action did, in two lines of the window font. No
    // prefix character: a file name's "&" is shown as it is.
    {"Label2", kLabel2, "Static", kChild | SS_LEFT | SS_NOPREFIX, 0, 8, 213, 280, 26, "", -1,
     FontRole::Window, false},
    // Rückgängig: undoes the chosen report type's newest step; disabled without one.
    {"Button2", kButton2, "Button", kChild | kTabStop | WS_DISABLED | BS_PUSHBUTTON, 0, 296, 213,
     91, 25, "&Rückgängig", 6, FontRole::Window, false},
}};

// Creation order must be the Tab order, since the dialog manager walks the Z order.
constexpr bool CreationOrderIsTabOrder() {
    int last = -1;
    for (const ControlLayout& control : kForm1Controls) {
        if (control.tabOrder >= 0 && control.tabOrder < last) {
            return false;
        }
        last = control.tabOrder >= 0 ? control.tabOrder : last;
    }
    return true;
}
static_assert(CreationOrderIsTabOrder());

// The row of a control.
const ControlLayout& LayoutOf(ControlId id);

// A control's rectangle in the window's client area at `dpi`.
RECT ControlRect(const ControlLayout& control, UINT dpi);

// The window's outer size at `dpi`.
SIZE FormSize(UINT dpi);

// A length of the 96-dpi layout at `dpi`.
int Scale(int length, UINT dpi);

}  // namespace tw::app
