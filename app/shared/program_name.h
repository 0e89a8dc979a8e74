// Where a command line's first argument, the program's own name, ends: the rule of
// shell32's CommandLineToArgvW, shared by the command line's split and the console
// companion, which hands on everything behind the name unchanged. Free of the C++
// library, since the companion links no runtime at all.
#pragma once

#include <cstddef>

namespace tw::app {

// The program's name as the task bar and every box show it, the window's and the command
// line's alike.
inline constexpr char kApplicationTitle[] = "TW-ReportDef-Saver";

// The offset of the first character behind the program's name in the `size` characters
// of `line` (ANSI or UTF-16). The name knows no escapes: starting with a double quote it
// runs to the next one, which is its last character; else it ends before the first
// blank or tab. Without a closing quote it is the whole line.
template <typename Char>
constexpr std::size_t ProgramNameEnd(const Char* line, std::size_t size) noexcept {
    if (size == 0) {
        return 0;
    }
    std::size_t at = 1;
    if (line[0] == Char('"')) {
        while (at < size && line[at] != Char('"')) {
            ++at;
        }
        return at < size ? at + 1 : size;
    }
    while (at < size && line[at] != Char(' ') && line[at] != Char('\t')) {
        ++at;
    }
    return at;
}

}  // namespace tw::app
