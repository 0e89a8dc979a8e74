// The undo record's lines: written from the changes, read back strictly.
#include "undo_record.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

#include "padded_number.h"
#include "registry_limits.h"

namespace tw {
namespace {

// TakeHeaderLine compares this line and the format line byte for byte, so a change to either text
// makes records that carry the old one read as NotOurs.
constexpr std::string_view kTitle = "TW-ReportDef-Saver Rückgängig-Datei";
constexpr std::string_view kFormat = "Format 2";
// Written behind each line, but no part of what the parser compares: Take expects its lines with
// the line end already taken off.
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Two upper-case digits a byte, so that a space or a line break within a name or a value cannot be
// taken for the end of a field or a line: "A b" becomes "412062". An empty text stays empty.
std::string Hex(std::string_view bytes) {
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative, and the shift below would
        // index in front of the table.
        const auto byte = static_cast<unsigned char>(c);
        hex += kHexDigits[byte >> 4];
        hex += kHexDigits[byte & 0xF];
    }
    return hex;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // Lower-case digits are refused: Hex writes none, so each byte has one spelling here.
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The reverse of Hex: "4A" gives 4 * 16 + 10 = 74. An odd length or a foreign character gives
// nullopt, while empty hex gives an empty string, which callers must keep apart from a failure.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t at = 0; at < hex.size(); at += 2) {
        const int high = HexDigit(hex[at]);
        const int low = HexDigit(hex[at + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// A number in plain decimal digits, as this file writes them.
template <typename Number>
std::optional<Number> Decimal(std::string_view text) {
    Number number{};
    // Takes the one spelling std::to_string gives: "0" passes, "007" does not.
    if (text.empty() || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars reports a number too large for the type as an error, but stops quietly at the
    // first foreign character: "12x" is refused because the end lies short of the text's.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

// The fields of a line, split at each single space (an empty field between two).
std::vector<std::string_view> Fields(std::string_view line) {
    // There is always at least one field, so fields[0] may be read even for an empty line. The
    // views point into the caller's line and must not outlive it.
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t space = line.find(' ');
        // For the last field, space is npos and substr takes all that is left; behind a closing
        // space that is an empty field.
        fields.push_back(line.substr(0, space));
        if (space == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(space + 1);
    }
}

// The rest of a line behind the word and one space. "Quelle " gives an empty rest, "Quelle"
// without the space gives nullopt, and so does a longer word that merely begins the same.
std::optional<std::string_view> After(std::string_view line, std::string_view word) {
    if (line.size() <= word.size() || line.substr(0, word.size()) != word ||
        line[word.size()] != ' ') {
        return std::nullopt;
    }
    return line.substr(word.size() + 1);
}

// The parser finds actions and states by searching these two lists: a new enumerator that is
// missing here could be written but not read back.
constexpr std::array<RecordAction, 2> kActions{RecordAction::Load, RecordAction::Undo};
constexpr std::array<RecordState, 4> kStates{RecordState::Open, RecordState::Finished,
                                             RecordState::RolledBack, RecordState::Partial};

std::string TimeText(const platform::LocalTime& time) {
    return PaddedNumber(time.year, 4) + "-" + PaddedNumber(time.month, 2) + "-" +
           PaddedNumber(time.day, 2) + " " + PaddedNumber(time.hour, 2) + ":" +
           PaddedNumber(time.minute, 2) + ":" + PaddedNumber(time.second, 2);
}

std::optional<platform::LocalTime> ParseTime(std::string_view text) {
    constexpr std::string_view kShape = "9999-99-99 99:99:99";
    if (text.size() != kShape.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A 9 in the shape stands for any digit; every other character must match exactly. The
        // fixed offsets and the unchecked digit arithmetic below rely on this having passed.
        if (kShape[i] == '9' ? !digit : text[i] != kShape[i]) {
            return std::nullopt;
        }
    }
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    return platform::LocalTime{number(0, 4),  number(5, 2),  number(8, 2),
                               number(11, 2), number(14, 2), number(17, 2)};
}

}  // namespace

std::string_view ActionName(RecordAction action) {
    return action == RecordAction::Undo ? "Rückgängig" : "Laden";
}

// Each text is padded to ten characters, so that one state can stand where another stood. The
// parser compares the padding too: a reader that trims line ends would make the state line fail.
std::string_view StateText(RecordState state) {
    switch (state) {
        case RecordState::Finished:
            return "fertig    ";
        case RecordState::RolledBack:
            return "zurück    ";
        case RecordState::Partial:
            return "teilweise ";
        case RecordState::Open:
            break;
    }
    return "offen     ";
}

// The order of the lines is the order of the cases in TakeHeaderLine, counted from 0: Typ is 2,
// Prozess is 8, Stand comes last. A line added or moved here must be moved there as well.
std::string RecordHeaderText(const UndoRecordHeader& header, std::size_t& stateAt) {
    std::string text;
    for (const std::string& line :
         {std::string(kTitle), std::string(kFormat), "Typ " + std::string(OptionName(header.type)),
          "Aktion " + std::string(ActionName(header.action)), "Quelle " + Hex(header.source),
          "Zeit " + TimeText(header.time), "Rechner " + Hex(header.origin.computer),
          "Sitzung " + std::to_string(header.origin.session),
          "Prozess " + std::to_string(header.origin.process) + " " +
              std::to_string(header.origin.started)}) {
        text.append(line).append(kLineEnd);
    }
    text.append("Stand ");
    // Taken between the word and its text: the byte offset in the header at which the state
    // begins.
    stateAt = text.size();
    return text.append(StateText(header.state)).append(kLineEnd);
}

// A change without a value is one of the key itself and takes three fields. A value takes four
// where it did not exist before, and six where it did, the last two being its old type and data.
// Empty old data leaves the line ending in a space, which Fields reads back as an empty sixth
// field.
std::string RecordEntryLine(const Change& change, ReportType type) {
    const std::string key = Hex(RelativeKeyPath(change.key, type));
    const std::string existed = change.before.exists ? "1" : "0";
    if (!change.value) {
        return "Schlüssel " + key + " " + existed + std::string(kLineEnd);
    }
    std::string line = "Wert " + key + " " + Hex(*change.value) + " " + existed;
    if (change.before.exists) {
        line.append(" ")
            .append(std::to_string(change.before.data.type))
            .append(" ")
            .append(Hex(change.before.data.data));
    }
    return line.append(kLineEnd);
}

// The count lets the parser notice entries lost from the middle of a record, not just a missing
// end.
std::string RecordEndLine(std::size_t entries) {
    return "Ende " + std::to_string(entries) + std::string(kLineEnd);
}

RecordParser::Verdict RecordParser::Wrong(Verdict verdict) noexcept {
    // Keeps the first wrong line, though the verdict may still change. 0 can mean "none" because
    // Take and End both count a line before they come here.
    if (firstWrong_ == 0) {
        firstWrong_ = lines_;
    }
    verdict_ = verdict;
    return verdict_;
}

// To be called once no line is left. A verdict already reached stands; still Going means the
// closing line never came. After 12 good lines, the wrong one is told as the 13th.
void RecordParser::End() noexcept {
    if (verdict_ == Verdict::Going) {
        ++lines_;  // the line that is missing
        cutShort_ = true;
        Wrong(Verdict::Broken);
    }
}

RecordParser::Verdict RecordParser::Take(std::string_view line) {
    ++lines_;
    // Nothing may follow the closing line: one more line, even an empty one, turns Whole into
    // Broken. NotOurs stays as it is.
    if (verdict_ != Verdict::Going) {
        return Wrong(verdict_ == Verdict::NotOurs ? Verdict::NotOurs : Verdict::Broken);
    }
    if (headerLines_ < kHeaderLines) {
        const bool taken = TakeHeaderLine(line);
        ++headerLines_;
        if (!taken) {
            // headerLines_ is already raised here, so 1 and 2 mean the title and the format:
            // failing there, the file is no record of this kind, failing later it is a damaged
            // one.
            return Wrong(headerLines_ <= 2 ? Verdict::NotOurs : Verdict::Broken);
        }
        return verdict_;
    }
    if (const auto end = After(line, "Ende")) {
        const auto count = Decimal<std::size_t>(*end);
        // After three entries only "Ende 3" is accepted.
        if (!count || *count != entries_.size()) {
            return Wrong(Verdict::Broken);
        }
        verdict_ = Verdict::Whole;
        return verdict_;
    }
    if (!TakeEntry(line)) {
        return Wrong(Verdict::Broken);
    }
    return verdict_;
}

bool RecordParser::TakeHeaderLine(std::string_view line) {
    switch (headerLines_) {
        case 0:
            return line == kTitle;
        case 1:
            return line == kFormat;
        case 2:
            for (const ReportType type : kReportTypes) {
                // After gives nullopt for another word, which equals no name, so no separate test
                // is needed.
                if (After(line, "Typ") == OptionName(type)) {
                    header_.type = type;
                    // A record lies under its own type's name: one that claims another
                    // would be applied to a type it was not found for.
                    return !typeOfName_ || *typeOfName_ == type;
                }
            }
            return false;
        case 3:
            for (const RecordAction action : kActions) {
                if (After(line, "Aktion") == ActionName(action)) {
                    header_.action = action;
                    return true;
                }
            }
            return false;
        case 4: {
            // An empty source (standard input) leaves nothing behind the word.
            const auto hex = After(line, "Quelle");
            auto source = hex ? FromHex(*hex) : std::nullopt;
            if (source) {
                header_.source = std::move(*source);
            }
            // Still true after the move above: a moved-from optional keeps its value, though the
            // string in it has been emptied.
            return source.has_value();
        }
        case 5: {
            const auto time = After(line, "Zeit");
            const auto parsed = time ? ParseTime(*time) : std::nullopt;
            if (parsed) {
                header_.time = *parsed;
            }
            return parsed.has_value();
        }
        case 6: {
            const auto hex = After(line, "Rechner");
            auto computer = hex ? FromHex(*hex) : std::nullopt;
            if (computer) {
                header_.origin.computer = std::move(*computer);
            }
            return computer.has_value();
        }
        case 7: {
            const auto session = After(line, "Sitzung");
            const auto number = session ? Decimal<std::uint32_t>(*session) : std::nullopt;
            if (number) {
                header_.origin.session = *number;
            }
            return number.has_value();
        }
        case 8: {
            const auto process = After(line, "Prozess");
            const std::vector<std::string_view> fields =
                process ? Fields(*process) : std::vector<std::string_view>{};
            // Exactly two numbers, the first within 32 bits and the second within 64. Both must
            // parse before either is stored.
            const auto id = fields.size() == 2 ? Decimal<std::uint32_t>(fields[0]) : std::nullopt;
            const auto started =
                fields.size() == 2 ? Decimal<std::uint64_t>(fields[1]) : std::nullopt;
            if (id && started) {
                header_.origin.process = *id;
                header_.origin.started = *started;
            }
            return id && started;
        }
        default:
            for (const RecordState state : kStates) {
                if (After(line, "Stand") == StateText(state)) {
                    header_.state = state;
                    return true;
                }
            }
            return false;
    }
}

// A key's path and a value's name must be ones the registry takes: nothing longer ever
// comes from a step of ours.
bool RecordParser::TakeEntry(std::string_view line) {
    const std::vector<std::string_view> fields = Fields(line);
    Change change;
    // Both kinds of entry carry the key as their second field, so it is checked before the kind is
    // known.
    const auto key = fields.size() > 1 ? FromHex(fields[1]) : std::nullopt;
    if (!key) {
        return false;
    }
    // A key that begins with a backslash would name one from HKEY_CURRENT_USER: nothing
    // on a record lies outside its type's key. ("..", say, is a key's plain name.)
    if (!key->empty() && key->front() == '\\') {
        return false;
    }
    // Needs the type from the header, which has been read by now, as entries are taken only after
    // the header lines.
    change.key = KeyPathFromRelative(*key, header_.type);
    if (!RegistryTakesPath(change.key)) {
        return false;
    }
    const auto existed = [](std::string_view flag) -> std::optional<bool> {
        if (flag == "0" || flag == "1") {
            return flag == "1";
        }
        return std::nullopt;
    };
    if (fields[0] == "Schlüssel" && fields.size() == 3) {
        const auto flag = existed(fields[2]);
        if (!flag) {
            return false;
        }
        // change.value stays empty, which is what marks the entry as a key's.
        change.before.exists = *flag;
    } else if (fields[0] == "Wert" && (fields.size() == 4 || fields.size() == 6)) {
        const auto name = FromHex(fields[2]);
        const auto flag = existed(fields[3]);
        // The flag and the number of fields must agree: 0 with four, 1 with six.
        if (!name || !RegistryTakesValueName(*name) || !flag || *flag != (fields.size() == 6)) {
            return false;
        }
        change.value = std::move(*name);
        change.before.exists = *flag;
        if (*flag) {
            const auto type = Decimal<std::uint32_t>(fields[4]);
            auto data = FromHex(fields[5]);
            if (!type || !data) {
                return false;
            }
            change.before.data = RegistryData{*type, std::move(*data)};
        }
    } else {
        return false;
    }
    // Reached only by an entry that passed every test, so a refused line leaves nothing in the
    // list or in the count that the closing line is held against.
    entries_.push_back(std::move(change));
    return true;
}

}  // namespace tw
