// Reads the screen through its device context, which under Wine is the X screen that
// the program's windows are drawn on.
#include "screen_picture.h"

#include <cstdio>
#include <memory>

#include "exception.h"

namespace tw::guide {
namespace {

// A screen DC from GetDC goes back through ReleaseDC with the same window argument, here null,
// while one made by CreateCompatibleDC must go to DeleteDC. The two kinds share the type HDC, so
// the separate deleters keep them apart.
struct ScreenDcRelease {
    void operator()(HDC dc) const noexcept { ReleaseDC(nullptr, dc); }
};
struct MemoryDcDelete {
    void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};
struct BitmapDelete {
    void operator()(HBITMAP bitmap) const noexcept { DeleteObject(bitmap); }
};
struct FileClose {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using ScreenDc = std::unique_ptr<std::remove_pointer_t<HDC>, ScreenDcRelease>;
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcDelete>;
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDelete>;
using File = std::unique_ptr<std::FILE, FileClose>;

// Keeps `object` selected into `dc` for its life; the one selected before comes back.
class Selection {
  public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    // GDI does not delete a bitmap that is still selected into a DC, so the old object has to be
    // back in place before the bitmap's own deleter runs.
    ~Selection() { SelectObject(dc_, previous_); }

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace

ScreenPicture TakeScreenPicture(const RECT& area) {
    ScreenPicture picture;
    // The right and bottom edges of a RECT lie just outside it, so left 10 and right 110 give 100
    // columns, 10 to 109.
    picture.width = area.right - area.left;
    picture.height = area.bottom - area.top;
    const ScreenDc screen(GetDC(nullptr));
    const MemoryDc memory(CreateCompatibleDC(screen.get()));
    // 32 bits a pixel, rows from the top (a negative height): one fixed layout to copy.
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = picture.width;
    format.bmiHeader.biHeight = -picture.height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    // CreateDIBSection points this at memory that belongs to the bitmap, so it may be read only
    // while `bitmap` lives.
    void* bits = nullptr;
    const Bitmap bitmap(CreateDIBSection(screen.get(), &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!screen || !memory || !bitmap) {
        throw Exception("cannot make a bitmap of " + std::to_string(picture.width) + "x" +
                        std::to_string(picture.height) + " pixels");
    }
    {
        const Selection selection(memory.get(), bitmap.get());
        if (!BitBlt(memory.get(), 0, 0, picture.width, picture.height, screen.get(), area.left,
                    area.top, SRCCOPY)) {
            throw Exception("cannot read the screen: error " + std::to_string(GetLastError()));
        }
        // GDI may hold drawing calls back in a batch. The flush makes sure the copy is done before
        // the pixels are read directly through `bits`.
        GdiFlush();
    }
    const auto* pixels = static_cast<const unsigned char*>(bits);  // blue, green, red, unused
    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    picture.rgb.reserve(count * 3);
    // Rows of 32-bit pixels need no padding, so one index runs through all of them. In a picture 3
    // wide, pixel 5 is row 1, column 2: its bytes 22, 21 and 20 become rgb[15] to rgb[17].
    for (std::size_t pixel = 0; pixel < count; ++pixel) {
        picture.rgb.push_back(pixels[pixel * 4 + 2]);
        picture.rgb.push_back(pixels[pixel * 4 + 1]);
        picture.rgb.push_back(pixels[pixel * 4]);
    }
    return picture;
}

void WritePpm(const ScreenPicture& picture, const std::string& path) {
    const File file(std::fopen(path.c_str(), "wb"));
    const std::string header =
        "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    // The null test comes first, so nothing is written to a file that did not open. The flush
    // brings out a late error, such as a full disk, while it can still be thrown: FileClose
    // ignores the result of fclose. A failure after the open leaves a partial file behind.
    if (!file || std::fwrite(header.data(), 1, header.size(), file.get()) != header.size() ||
        std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), file.get()) != picture.rgb.size() ||
        std::fflush(file.get()) != 0) {
        throw Exception("cannot write " + path);
    }
}

}  // namespace tw::guide
