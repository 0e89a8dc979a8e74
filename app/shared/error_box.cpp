// The error box.
#include "error_box.h"

namespace tw::app {

// Wraps MessageBoxA for the three kinds of box. Only the failure box sends its message through
// ErrorBoxText first; notices and questions show their text unchanged.
std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    // Without the cast, where char is signed, a last byte of 0x80 or above would compare as
    // negative and get no full stop.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}

void ShowErrorBox(HWND owner, const std::string& caption, std::string_view message) {
    const std::string text = ErrorBoxText(message);
    MessageBoxA(owner, text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK | MB_APPLMODAL);
}

void ShowNoticeBox(HWND owner, const std::string& caption, const std::string& text) {
    MessageBoxA(owner, text.c_str(), caption.c_str(), MB_ICONINFORMATION | MB_OK | MB_APPLMODAL);
}

bool AskWarningQuestion(HWND owner, const std::string& caption, const std::string& text) {
    return MessageBoxA(owner, text.c_str(), caption.c_str(),
                       MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2 | MB_APPLMODAL) == IDYES;
}

}  // namespace tw::app
