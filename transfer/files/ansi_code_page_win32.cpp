#include <windows.h>

#include "ansi_code_page.h"

namespace tw {

bool IsAnsiLeadByte(unsigned char byte) noexcept {
    return IsDBCSLeadByte(byte) != FALSE;
}

// A code page whose characters are all one byte long has no lead bytes. Where the
// question cannot be answered, every byte is asked.
bool AnsiCodePageHasLeadBytes() noexcept {
    CPINFO info{};
    return !GetCPInfo(CP_ACP, &info) || info.MaxCharSize > 1;
}

}  // namespace tw
