// The names of a save's temporary files, the same on every platform, and how a save
// tells its own leftovers from other files.
#include "temp_names.h"

#include <cstdio>

namespace tw::platform {
namespace {

constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kNumberDigits = 6;
constexpr std::string_view kElsewherePrefix = "TW-ReportDef-Saver.";

std::string Hex(std::uint32_t number, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", digits, static_cast<unsigned>(number));
    return text;
}

// A short mark of the target, so that the system's temporary folder tells whose file is
// whose: FNV-1a over the full name, with ASCII letters in one case (Windows takes a name
// in any case).
std::uint32_t TargetMark(const std::string& fullTarget) {
    std::uint32_t hash = 2166136261u;
    for (char c : fullTarget) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

// Whether `entry` is `head` followed by ".<6 lower-case hex digits>.tmp".
bool IsNumberedTempName(std::string_view entry, std::string_view head) {
    const std::size_t tail = 1 + kNumberDigits + kTempSuffix.size();
    if (entry.size() != head.size() + tail || entry.substr(0, head.size()) != head ||
        entry[head.size()] != '.' ||
        entry.substr(entry.size() - kTempSuffix.size()) != kTempSuffix) {
        return false;
    }
    for (const char c : entry.substr(head.size() + 1, kNumberDigits)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string TempFileName(const std::string& folder, const std::string& leaf, std::uint32_t number) {
    return folder + leaf + "." + Hex(number & 0xFFFFFF, kNumberDigits) + std::string(kTempSuffix);
}

std::string ElsewhereTempLeaf(const std::string& fullTarget, std::uint32_t number) {
    return TempFileName({}, std::string(kElsewherePrefix) + Hex(TargetMark(fullTarget), 8), number);
}

bool IsTempFileOf(const std::string& entry, const std::string& leaf) {
    return !leaf.empty() && IsNumberedTempName(entry, leaf);
}

bool IsElsewhereTempFileOf(const std::string& entry, const std::string& fullTarget) {
    return IsNumberedTempName(entry,
                              std::string(kElsewherePrefix) + Hex(TargetMark(fullTarget), 8));
}

}  // namespace tw::platform
