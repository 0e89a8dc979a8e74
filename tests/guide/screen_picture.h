// A rectangle of the screen as the user sees it there, read back pixel for pixel, and
// written as a binary PPM file, which ImageMagick turns into one of the guide's PNGs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tw::guide {

struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // rows from the top, three bytes a pixel

    bool operator==(const ScreenPicture&) const = default;
};

ScreenPicture TakeScreenPicture(const RECT& area);

void WritePpm(const ScreenPicture& picture, const std::string& path);

}  // namespace tw::guide
