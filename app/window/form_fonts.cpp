// Face choice and creation of the window's fonts.
#include "form_fonts.h"

#include <array>
#include <string_view>

#include "form_layout.h"

namespace tw::app {
namespace {

// Similar faces in order of likeness; the last is on every system.
constexpr std::array<std::string_view, 4> kFaces{kFontFace, "Microsoft Sans Serif", "Tahoma",
                                                 "Arial"};

// EnumFontFamiliesExA passes `found` through untouched, so it carries the address of the bool in
// FaceInstalled. Returning 0 ends the enumeration.
int CALLBACK NoteFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;  // one is enough
}

bool FaceInstalled(HDC dc, std::string_view face) {
    LOGFONTA wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    // At most 31 characters are copied into the zeroed field, so the terminating NUL remains.
    face.copy(wanted.lfFaceName, sizeof wanted.lfFaceName - 1);
    bool found = false;
    EnumFontFamiliesExA(dc, &wanted, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

FontOwner CreateFace(const std::string& face, int points, UINT dpi) {
    LOGFONTA font{};
    font.lfHeight = FontHeight(points, dpi);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    face.copy(font.lfFaceName, sizeof font.lfFaceName - 1);
    return FontOwner(CreateFontIndirectA(&font));
}

}  // namespace

int FontHeight(int points, UINT dpi) {
    // MulDiv rounds to the nearest whole number: 8 points at 96 dpi are 10.67, so -11; 10 points
    // are 13.33, so -13.
    return -MulDiv(points, static_cast<int>(dpi), 72);
}

std::string ChooseFontFace() {
    WindowDc screen(nullptr);
    for (std::string_view face : kFaces) {
        if (FaceInstalled(screen.Get(), face)) {
            return std::string(face);
        }
    }
    // Reached when no face was reported, the last included; it is returned unchecked so that the
    // caller still gets a name.
    return std::string(kFaces.back());
}

FormFonts CreateFormFonts(UINT dpi) {
    // Chosen once, so both fonts share one face and differ only in height.
    const std::string face = ChooseFontFace();
    return FormFonts{CreateFace(face, kWindowFontPoints, dpi),
                     CreateFace(face, kLabelFontPoints, dpi)};
}

}  // namespace tw::app
