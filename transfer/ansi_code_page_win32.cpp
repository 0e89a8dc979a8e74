/*
 * Asks the system's ANSI code page whether a byte opens a two-byte character.
 */
#include <windows.h>

#include "ansi_code_page.h"

namespace tw {

bool IsAnsiLeadByte(unsigned char byte) noexcept {
    return IsDBCSLeadByte(byte) != FALSE;
}

}  // namespace tw
