// Drawing of the bit-buttons.
#include "bit_button.h"

#include <string>

#include "form_layout.h"
#include "window_text.h"

namespace tw::app {
namespace {

// The pushed-in frame when pressed, with the black rim of the focused button around it.
void DrawFrame(HDC dc, RECT frame, bool pressed, bool focused) {
    if (focused) {
        FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // The rectangle is a by-value copy, so shrinking it leaves the caller's untouched. Without
        // this step the frame drawn next would cover the black rim.
        InflateRect(&frame, -1, -1);
    }
    if (pressed) {
        FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
        InflateRect(&frame, -1, -1);
        // Only the pressed branch fills the inside itself; DrawFrameControl paints the raised
        // button with its face.
        FillRect(dc, &frame, GetSysColorBrush(COLOR_BTNFACE));
    } else {
        DrawFrameControl(dc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
}

}  // namespace

GlyphBitmap LoadGlyph(HINSTANCE module, int id) {
    GlyphBitmap glyph;
    // A DIB section keeps the 16 colours exact, olive above all.
    glyph.bitmap.reset(static_cast<HBITMAP>(
        LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    BITMAP info{};
    if (glyph.bitmap && GetObjectA(glyph.bitmap.get(), sizeof info, &info) != 0) {
        // Half the width is one image: a bitmap of 32 by 16 gives 16 by 16. When loading fails,
        // the size stays zero.
        glyph.image = SIZE{info.bmWidth / 2, info.bmHeight};
    }
    return glyph;
}

BitButtonPlaces PlaceGlyphAndCaption(SIZE button, SIZE glyph, SIZE caption, int spacing) {
    // A button of 100 by 30, a glyph of 16 by 16, a caption of 40 by 13 and spacing 4 give a block
    // of 60 and left 20: the glyph stands at (20, 7), the caption at (40, 8). A block wider than
    // the button makes left negative, and both ends overhang.
    const int block = glyph.cx + spacing + caption.cx;
    const int left = (button.cx - block) / 2;
    return BitButtonPlaces{POINT{left, (button.cy - glyph.cy) / 2},
                           POINT{left + glyph.cx + spacing, (button.cy - caption.cy) / 2}};
}

void DrawBitButton(const DRAWITEMSTRUCT& item, const GlyphBitmap& glyph, HFONT font, UINT dpi) {
    HDC dc = item.hDC;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;

    RECT face = item.rcItem;
    // Painting starts from a plain face, because DrawFocusRect at the end works by XOR: over an
    // old focus frame it would erase it.
    FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
    DrawFrame(dc, face, pressed, focused);

    const std::string caption = WindowText(item.hwndItem);
    // The font has to be selected before the measuring below, or the caption would be centred by
    // another font's widths.
    SelectedObject selectedFont(dc, font);
    RECT captionRect{};
    // Measured with the "&" taken out, as it is drawn.
    DrawTextA(dc, caption.c_str(), -1, &captionRect, DT_CALCRECT | DT_SINGLELINE);
    const SIZE glyphSize{Scale(glyph.image.cx, dpi), Scale(glyph.image.cy, dpi)};
    const SIZE buttonSize{item.rcItem.right - item.rcItem.left,
                          item.rcItem.bottom - item.rcItem.top};
    // Without a bitmap, glyph size and spacing are both zero, so the caption is centred alone.
    BitButtonPlaces places = PlaceGlyphAndCaption(
        buttonSize, glyph.bitmap ? glyphSize : SIZE{0, 0},
        SIZE{captionRect.right - captionRect.left, captionRect.bottom - captionRect.top},
        glyph.bitmap ? Scale(kGlyphSpacing, dpi) : 0);
    const int shift = pressed ? 1 : 0;  // the content sinks with the pressed face
    const int x0 = item.rcItem.left + shift;
    const int y0 = item.rcItem.top + shift;

    if (glyph.bitmap) {
        MemoryDc source(dc);
        SelectedObject selectedBitmap(source.Get(), glyph.bitmap.get());
        // The source rectangle stays in unscaled bitmap pixels, starting at the right half for a
        // disabled button; the blit stretches it to the scaled size.
        TransparentBlt(dc, x0 + places.glyph.x, y0 + places.glyph.y, glyphSize.cx, glyphSize.cy,
                       source.Get(), disabled ? glyph.image.cx : 0, 0, glyph.image.cx,
                       glyph.image.cy, kGlyphTransparent);
    }

    // No DT_HIDEPREFIX: the access key is always underlined.
    RECT text{x0 + places.caption.x, y0 + places.caption.y,
              x0 + places.caption.x + (captionRect.right - captionRect.left),
              y0 + places.caption.y + (captionRect.bottom - captionRect.top)};
    SetBkMode(dc, TRANSPARENT);
    if (disabled) {
        // The light copy goes one pixel right and down and is drawn first, so that the
        // shadow-coloured text over it looks engraved.
        OffsetRect(&text, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextA(dc, caption.c_str(), -1, &text, DT_SINGLELINE);
        OffsetRect(&text, -1, -1);
        SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    } else {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    }
    DrawTextA(dc, caption.c_str(), -1, &text, DT_SINGLELINE);

    if (focused) {
        RECT focus = item.rcItem;
        InflateRect(&focus, -Scale(4, dpi), -Scale(4, dpi));
        DrawFocusRect(dc, &focus);
    }
}

}  // namespace tw::app
