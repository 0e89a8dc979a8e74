// The one question the line format asks of the system's ANSI code page: does a byte
// begin a double-byte character? Always false under single-byte code pages such as
// Windows-1252, and on platforms without an ANSI code page.
#pragma once

namespace tw {

bool IsAnsiLeadByte(unsigned char byte) noexcept;

// False where IsAnsiLeadByte is false for every byte, so that a search may skip asking.
bool AnsiCodePageHasLeadBytes() noexcept;

}  // namespace tw
