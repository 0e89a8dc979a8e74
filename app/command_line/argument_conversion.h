// The arguments behind the program's name, from the UTF-16 the caller wrote into the
// ANSI code page that the rest of the program works in. An argument that the code page
// cannot hold exactly is refused rather than given a look-alike: "Łukasz.twr" must not
// become "Lukasz.twr", nor a fullwidth quote a real one (ansi_code_page.h converts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ansi_code_page.h"

namespace tw::app {

// The usage error for argument `position` (counting from 1 behind the program's name),
// shown as `shown`: the argument with replacement characters where the code page lacks
// one.
std::string UnrepresentableArgumentMessage(std::size_t position, std::string_view shown,
                                           std::uint32_t codePage);

// Windows only: each argument in the system's ANSI code page. Raises EUsageError with
// UnrepresentableArgumentMessage for the first argument that the code page cannot hold.
std::vector<std::string> ArgumentsInAnsiCodePage(const std::vector<std::wstring>& arguments);

}  // namespace tw::app
