#include <windows.h>

#include <climits>

#include "ansi_code_page.h"

namespace tw {
namespace {

static_assert(kNoBestFitChars == WC_NO_BEST_FIT_CHARS);
static_assert(kErrorOnInvalidChars == WC_ERR_INVALID_CHARS);
static_assert(sizeof(wchar_t) == sizeof(char16_t));

// `text` in `codePage` with `flags`; false where the call fails (then `ansi` is empty).
// `usedDefault`, where given, tells whether a character became the default character.
bool Convert(std::u16string_view text, UINT codePage, DWORD flags, BOOL* usedDefault,
             std::string& ansi) {
    ansi.clear();
    if (text.empty()) {
        return true;  // the call takes no empty text
    }
    if (text.size() > INT_MAX / 4) {
        return false;  // far beyond any name or argument
    }
    const int length = static_cast<int>(text.size());
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int size =
        WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, nullptr);
    if (size == 0) {
        return false;
    }
    ansi.resize(static_cast<std::size_t>(size));
    if (WideCharToMultiByte(codePage, flags, wide, length, ansi.data(), size, nullptr,
                            usedDefault) != size) {
        ansi.clear();
        return false;
    }
    return true;
}

}  // namespace

bool IsAnsiLeadByte(unsigned char byte) noexcept {
    return IsDBCSLeadByte(byte) != FALSE;
}

// A code page whose characters are all one byte long has no lead bytes. Where the
// question cannot be answered, every byte is asked.
bool AnsiCodePageHasLeadBytes() noexcept {
    CPINFO info{};
    return !GetCPInfo(CP_ACP, &info) || info.MaxCharSize > 1;
}

std::uint32_t AnsiCodePage() noexcept {
    return GetACP();
}

std::optional<std::string> ExactlyInAnsiCodePage(std::u16string_view text) {
    const UINT codePage = GetACP();
    const ExactConversion exact = ExactConversionFor(codePage);
    std::string ansi;
    BOOL usedDefault = FALSE;
    if (!Convert(text, codePage, exact.flags, exact.reportsDefaultChar ? &usedDefault : nullptr,
                 ansi) ||
        usedDefault) {
        return std::nullopt;
    }
    return ansi;
}

// Without best fit, so that a lacking character shows as the default character and not
// as a look-alike; where the exact flags refuse the text outright (a lone surrogate in
// UTF-8), as the code page's plain conversion shows it.
std::string ShownInAnsiCodePage(std::u16string_view text) {
    const UINT codePage = GetACP();
    std::string ansi;
    if (!Convert(text, codePage, ExactConversionFor(codePage).flags, nullptr, ansi)) {
        Convert(text, codePage, 0, nullptr, ansi);
    }
    return ansi;
}

std::u16string FromAnsiCodePage(std::string_view text) {
    if (text.empty() || text.size() > INT_MAX / 2) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');  // never more characters than bytes
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), size);
    return std::u16string(wide.begin(), wide.begin() + (length > 0 ? length : 0));
}

}  // namespace tw
