#include "ansi_code_page.h"

namespace tw {

bool IsAnsiLeadByte(unsigned char) noexcept {
    return false;
}

bool AnsiCodePageHasLeadBytes() noexcept {
    return false;
}

}  // namespace tw
