// The arguments' conversion on Windows: WideCharToMultiByte into the ANSI code page,
// asked to tell where a character has no exact counterpart.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "argument_conversion.h"
#include "command_line.h"

namespace tw::app {
namespace {

static_assert(kNoBestFitChars == WC_NO_BEST_FIT_CHARS);
static_assert(kErrorOnInvalidChars == WC_ERR_INVALID_CHARS);

// `wide` in `codePage` with `flags`; false where the call fails (then `ansi` is empty).
// `usedDefault`, where given, tells whether a character became the default character.
bool Convert(std::wstring_view wide, UINT codePage, DWORD flags, BOOL* usedDefault,
             std::string& ansi) {
    ansi.clear();
    if (wide.empty()) {
        return true;  // the call takes no empty text
    }
    // A command line holds at most 32,767 characters: every size fits an int.
    const int length = static_cast<int>(wide.size());
    const int size =
        WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size == 0) {
        return false;
    }
    ansi.resize(static_cast<std::size_t>(size));
    if (WideCharToMultiByte(codePage, flags, wide.data(), length, ansi.data(), size, nullptr,
                            usedDefault) != size) {
        ansi.clear();
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> ArgumentsInAnsiCodePage(const std::vector<std::wstring>& arguments) {
    const UINT codePage = GetACP();
    const ExactConversion exact = ExactConversionFor(codePage);
    std::vector<std::string> converted;
    converted.reserve(arguments.size());
    for (const std::wstring& argument : arguments) {
        std::string ansi;
        BOOL usedDefault = FALSE;
        const bool done = Convert(argument, codePage, exact.flags,
                                  exact.reportsDefaultChar ? &usedDefault : nullptr, ansi);
        if (!done || usedDefault) {
            if (!done) {
                // Refused outright (a lone surrogate in UTF-8): shown as the code page's
                // plain conversion shows it.
                Convert(argument, codePage, 0, nullptr, ansi);
            }
            throw EUsageError(UnrepresentableArgumentMessage(converted.size() + 1, ansi, codePage));
        }
        converted.push_back(std::move(ansi));
    }
    return converted;
}

}  // namespace tw::app
