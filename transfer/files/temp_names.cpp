// The names of a save's temporary files, the same on every platform, and how a save
// tells its own leftovers from other files: see temp_names.h.
#include "temp_names.h"

#include <string_view>

#include "padded_number.h"

namespace tw::platform {
namespace {

// Builds the leaf names of temporary files, reads them back and judges from the facts handed in
// whether a leftover may go; no file is touched here. TempLeaf and ParseTempLeaf share the digit
// counts and the suffix, so a change to one side must be matched by the other, or a save no longer
// knows its own files. What ParseTempLeaf finds reaches IsAbandoned inside LeftoverFacts.
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::string_view kElsewherePrefix = "TW-ReportDef-Saver.";
constexpr std::size_t kMarkDigits = 8;
constexpr std::size_t kNumberDigits = 4;
constexpr std::size_t kEarlierNumberDigits = 6;
constexpr std::size_t kMostProcessDigits = 10;  // 4294967295

std::string Hex(std::uint32_t number, std::size_t digits) {
    return PaddedNumber(static_cast<unsigned long long>(number), digits, 16);
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Takes `digits` lower-case hex digits and the '.' behind them from the front of `rest`.
bool TakeHex(std::string_view& rest, std::size_t digits, std::uint32_t& value) {
    // The size test comes first so that `rest[digits]` exists. `rest` is shortened only on
    // success; `value` may be half-built after a refusal.
    if (rest.size() <= digits || rest[digits] != '.') {
        return false;
    }
    value = 0;
    for (const char c : rest.substr(0, digits)) {
        if (!IsHexDigit(c)) {
            return false;
        }
        value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    rest.remove_prefix(digits + 1);
    return true;
}

// Takes a decimal number without leading zeros that fits 32 bits, and the '.' behind it.
bool TakeDecimal(std::string_view& rest, std::uint32_t& value) {
    const std::size_t end = rest.find('.');
    // Ten digits at most keep the sum below far inside 64 bits, so the range check after the loop
    // sees the true number. "0." passes, "007." does not.
    if (end == 0 || end == std::string_view::npos || end > kMostProcessDigits ||
        (rest[0] == '0' && end > 1)) {
        return false;
    }
    std::uint64_t number = 0;
    for (const char c : rest.substr(0, end)) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (number > 0xFFFFFFFFu) {
        return false;
    }
    value = static_cast<std::uint32_t>(number);
    rest.remove_prefix(end + 1);
    return true;
}

}  // namespace

std::uint32_t NameMark(const std::string& name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        // The cast keeps bytes above 127 from being sign-extended; the product wraps at 32 bits.
        // "PC" and "pc" get one mark, and different names may share one.
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

std::string ElsewhereHead(const std::string& fullTarget) {
    return std::string(kElsewherePrefix) + Hex(NameMark(fullTarget), kMarkDigits);
}

std::string TempLeaf(const std::string& head, const TempOwner& owner, std::uint32_t number) {
    // Only the low 16 bits fit the four digits the parser demands: 0x12345 becomes "2345", so
    // numbers 65536 apart give the same leaf.
    return head + "." + Hex(owner.computer, kMarkDigits) + "." + std::to_string(owner.process) +
           "." + Hex(number & 0xFFFF, kNumberDigits) + std::string(kTempSuffix);
}

TempNameFound ParseTempLeaf(const std::string& entry, const std::string& head) {
    std::string_view rest = entry;
    if (head.empty() || rest.substr(0, head.size()) != head || rest.size() <= head.size() ||
        rest[head.size()] != '.') {
        return {};
    }
    rest.remove_prefix(head.size() + 1);
    // For head "a.txt", the entry "a.txt.tmp" leaves just "tmp" here and is refused.
    if (rest.size() < kTempSuffix.size() ||
        rest.substr(rest.size() - kTempSuffix.size()) != kTempSuffix) {
        return {};
    }
    rest.remove_suffix(kTempSuffix.size() - 1);  // the '.' stays as the last field's end
    std::uint32_t number = 0;
    // Tried on a copy, so that the owner's fields are still read from their start if this form
    // does not match.
    std::string_view earlier = rest;
    if (TakeHex(earlier, kEarlierNumberDigits, number) && earlier.empty()) {
        return {TempNameKind::Earlier, {}};
    }
    TempOwner owner;
    if (TakeHex(rest, kMarkDigits, owner.computer) && TakeDecimal(rest, owner.process) &&
        TakeHex(rest, kNumberDigits, number) && rest.empty()) {
        return {TempNameKind::Owned, owner};
    }
    return {};
}

bool IsAbandoned(const LeftoverFacts& found, std::uint32_t thisComputer,
                 const std::function<bool(std::uint32_t)>& processRuns) {
    if (found.name.kind == TempNameKind::NotOurs || found.readOnly) {
        return false;
    }
    // Age decides first, since the makers of Earlier names and of files from other computers
    // cannot be asked. At exactly 3600 seconds a file is not yet old enough.
    if (found.ageSeconds > kAbandonedAfterSeconds) {
        return true;
    }
    // A process id means something only on its own computer, so `processRuns` is asked last.
    return found.name.kind == TempNameKind::Owned && found.name.owner.computer == thisComputer &&
           !processRuns(found.name.owner.process);
}

}  // namespace tw::platform
