// Text and choice access on the window's components.
#include "controls.h"

#include "window_text.h"

namespace tw::app {

std::string TControl::Text() const {
    return WindowText(Handle);
}

void TControl::SetText(const std::string& text) const {
    SetWindowTextA(Handle, text.c_str());
}

int TRadioGroup::ItemIndex() const {
    for (size_t i = 0; i < Items.size(); ++i) {
        if (SendMessageA(Items[i], BM_GETCHECK, 0, 0) == BST_CHECKED) {
            return static_cast<int>(i);
        }
    }
    // With no option checked the first one counts as chosen, so the result is a valid index into
    // Items.
    return 0;
}

void TRadioGroup::SetItemIndex(int index) const {
    for (size_t i = 0; i < Items.size(); ++i) {
        SendMessageA(Items[i], BM_SETCHECK,
                     static_cast<int>(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    // Comes after the loop, since it reads the chosen option back from the buttons. An index
    // outside 0 to 2 unchecks them all, and the first then gets the tab stop.
    UpdateTabStop();
}

void TRadioGroup::UpdateTabStop() const {
    const int chosen = ItemIndex();
    for (size_t i = 0; i < Items.size(); ++i) {
        const LONG_PTR style = GetWindowLongPtrA(Items[i], GWL_STYLE);
        const LONG_PTR wanted =
            static_cast<int>(i) == chosen ? style | WS_TABSTOP : style & ~WS_TABSTOP;
        // Only the tab-stop bit can differ here; an option already right is not written.
        if (wanted != style) {
            SetWindowLongPtrA(Items[i], GWL_STYLE, wanted);
        }
    }
}

}  // namespace tw::app
