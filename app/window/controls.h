// The window's components: thin handles on its child windows, which the window
// destroys with itself.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "bit_button.h"

namespace tw::app {

struct TControl {
    HWND Handle = nullptr;

    // The whole text, of any length.
    std::string Text() const;
    void SetText(const std::string& text) const;
};

struct TBitBtn : TControl {
    GlyphBitmap Glyph;
};

// A group box with three options in one column; one of them is always chosen.
struct TRadioGroup : TControl {
    std::array<HWND, 3> Items{};

    // The index of the chosen option.
    int ItemIndex() const;
    void SetItemIndex(int index) const;
    // Makes the chosen option the group's only tab stop, as the dialog manager expects.
    void UpdateTabStop() const;
};

}  // namespace tw::app
