// The bit-buttons: owner-drawn push buttons that show a glyph left of their caption,
// 4 pixels apart, the two centred on the button as one block. A glyph bitmap holds
// the normal image and, to its right, the disabled image; olive is transparent.
#pragma once

#include <windows.h>

#include "win32_owners.h"

namespace tw::app {

inline constexpr COLORREF kGlyphTransparent = RGB(128, 128, 0);
inline constexpr int kGlyphSpacing = 4;

struct GlyphBitmap {
    BitmapOwner bitmap;
    SIZE image{};  // one of the two images
};

// The glyph bitmap of resource `id`; without a bitmap when it cannot be loaded.
GlyphBitmap LoadGlyph(HINSTANCE module, int id);

// Where glyph and caption stand on a button of `button` size: centred as one block,
// `spacing` apart; each centred vertically.
struct BitButtonPlaces {
    POINT glyph;
    POINT caption;
};
BitButtonPlaces PlaceGlyphAndCaption(SIZE button, SIZE glyph, SIZE caption, int spacing);

// Paints a bit-button for WM_DRAWITEM: frame, pressed and focus states, the glyph
// scaled to `dpi` and the caption with its access key underlined.
void DrawBitButton(const DRAWITEMSTRUCT& item, const GlyphBitmap& glyph, HFONT font, UINT dpi);

}  // namespace tw::app
