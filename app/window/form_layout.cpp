// Lookup and DPI scaling of the stored layout.
#include "form_layout.h"

#include <stdexcept>

namespace tw::app {

const ControlLayout& LayoutOf(ControlId id) {
    for (const ControlLayout& control : kForm1Controls) {
        if (control.id == id) {
            return control;
        }
    }
    throw std::out_of_range("no such control");
}

int Scale(int length, UINT dpi) {
    return MulDiv(length, static_cast<int>(dpi), static_cast<int>(kLayoutDpi));
}

RECT ControlRect(const ControlLayout& control, UINT dpi) {
    int left = control.left;
    int top = control.top;
    if (control.inRadioGroup) {
        const ControlLayout& group = LayoutOf(kRadioGroup1);
        left += group.left;
        top += group.top;
    }
    // Edges are scaled, not sizes, so that controls that meet at 96 dpi still meet.
    return RECT{Scale(left, dpi), Scale(top, dpi), Scale(left + control.width, dpi),
                Scale(top + control.height, dpi)};
}

SIZE FormSize(UINT dpi) {
    return SIZE{Scale(kForm1Layout.width, dpi), Scale(kForm1Layout.height, dpi)};
}

}  // namespace tw::app
