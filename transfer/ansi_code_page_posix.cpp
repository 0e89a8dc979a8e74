/*
 * Answers that no byte starts a two-byte character, whatever its value.
 */
#include "ansi_code_page.h"

namespace tw {

bool IsAnsiLeadByte(unsigned char) noexcept {
    return false;
}

}  // namespace tw
