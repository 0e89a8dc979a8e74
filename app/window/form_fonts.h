// The window's two fonts at one DPI: the window font and Label1's larger one. Both
// use "MS Sans Serif"; where the system lacks that face, the nearest one it has.
#pragma once

#include <windows.h>

#include <string>

#include "win32_owners.h"

namespace tw::app {

struct FormFonts {
    FontOwner window;
    FontOwner label;
};

// The character height (negative: without internal leading) of `points` at `dpi`.
int FontHeight(int points, UINT dpi);

// "MS Sans Serif", or the first installed face of the similar ones that stand in for it.
std::string ChooseFontFace();

FormFonts CreateFormFonts(UINT dpi);

}  // namespace tw::app
