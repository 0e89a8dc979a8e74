// The bit-buttons as they appear on the screen: the glyph's normal image, with olive
// left out, stands left of the caption, 4 pixels from it, and the two are centred on
// the button as one block.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "win32_owners.h"

namespace tw::app::test {
namespace {

// Pixels as 0x00RRGGBB, rows top-down.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> data;

    uint32_t At(int x, int y) const { return data[static_cast<size_t>(y * width + x)]; }
};

BITMAPINFO TopDown32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

Pixels PixelsOf(HBITMAP bitmap) {
    BITMAP size{};
    GetObjectA(bitmap, sizeof size, &size);
    Pixels pixels{size.bmWidth, size.bmHeight,
                  std::vector<uint32_t>(static_cast<size_t>(size.bmWidth * size.bmHeight))};
    BITMAPINFO info = TopDown32(pixels.width, pixels.height);
    WindowDc screen(nullptr);
    GetDIBits(screen.Get(), bitmap, 0, static_cast<UINT>(pixels.height), pixels.data.data(), &info,
              DIB_RGB_COLORS);
    for (uint32_t& pixel : pixels.data) {
        pixel &= 0xFFFFFF;
    }
    return pixels;
}

// What the button shows now, copied from its window.
Pixels ScreenPixelsOf(HWND button) {
    RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT client{};
    GetClientRect(button, &client);
    WindowDc dc(button);
    MemoryDc copy(dc.Get());
    BitmapOwner bitmap(CreateCompatibleBitmap(dc.Get(), client.right, client.bottom));
    {
        SelectedObject selected(copy.Get(), bitmap.get());
        BitBlt(copy.Get(), 0, 0, client.right, client.bottom, dc.Get(), 0, 0, SRCCOPY);
    }
    return PixelsOf(bitmap.get());
}

constexpr uint32_t kOlive = 0x808000;

class BitButtonTest : public FormTest {};

TEST_F(BitButtonTest, GlyphLeftOfCaptionCentredAsOneBlockWithOliveLeftOut) {
    struct Case {
        const TBitBtn& button;
        std::string caption;  // as drawn, without "&"
    };
    const Case cases[] = {{form_->BitBtn1, "Laden"},
                          {form_->BitBtn2, "Speichern"},
                          {form_->BitBtn3,
                           "Schlie\xDF"
                           "en"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const Pixels screen = ScreenPixelsOf(c.button.Handle);
        const Pixels glyph = PixelsOf(c.button.Glyph.bitmap.get());
        const SIZE image = c.button.Glyph.image;

        SIZE text{};
        {
            WindowDc dc(c.button.Handle);
            SelectedObject font(
                dc.Get(), reinterpret_cast<HFONT>(SendMessageA(c.button.Handle, WM_GETFONT, 0, 0)));
            GetTextExtentPoint32A(dc.Get(), c.caption.c_str(), static_cast<int>(c.caption.size()),
                                  &text);
        }
        const int left = (screen.width - (image.cx + 4 + text.cx)) / 2;
        const int top = (screen.height - image.cy) / 2;

        // Every pixel of the normal image but olive stands where the block puts it, and
        // olive shows nowhere.
        int differing = 0;
        for (int y = 0; y < image.cy; ++y) {
            for (int x = 0; x < image.cx; ++x) {
                if (glyph.At(x, y) != kOlive && screen.At(left + x, top + y) != glyph.At(x, y)) {
                    ++differing;
                }
            }
        }
        EXPECT_EQ(differing, 0) << "glyph expected at " << left << "," << top;
        for (uint32_t pixel : screen.data) {
            ASSERT_NE(pixel, kOlive);
        }

        // The caption begins right after the glyph and the 4 pixels between them (its
        // first letter may stand a pixel into its cell).
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        const uint32_t faceRgb =
            (uint32_t{GetRValue(face)} << 16) | (uint32_t{GetGValue(face)} << 8) | GetBValue(face);
        int captionStart = screen.width;
        for (int y = 4; y < screen.height - 4; ++y) {
            for (int x = left + image.cx; x < screen.width - 4; ++x) {
                if (screen.At(x, y) != faceRgb) {
                    captionStart = std::min(captionStart, x);
                    break;
                }
            }
        }
        const int captionCell = left + image.cx + 4;
        EXPECT_GE(captionStart, captionCell);
        EXPECT_LE(captionStart, captionCell + 1);
    }
}

}  // namespace
}  // namespace tw::app::test
