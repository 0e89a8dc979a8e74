#include "report_entry.h"

#include "ansi_code_page.h"
#include "text_file.h"

namespace tw {

namespace {

// Place of the first occurrence of `separator` in `text`, counting from 1, or 0.
// The search stops at the first NUL byte and, under a double-byte code page, does not
// start a match on the trail byte of a character.
std::size_t FindSeparator(const std::string& text, std::string_view separator) {
    const std::size_t end = text.find('\0');
    const std::string_view searched(text.data(), end == std::string::npos ? text.size() : end);
    if (separator.empty()) {
        return 0;
    }
    for (std::size_t at = 0; at + separator.size() <= searched.size();) {
        if (searched.compare(at, separator.size(), separator) == 0) {
            return at + 1;
        }
        at += IsAnsiLeadByte(static_cast<unsigned char>(searched[at])) ? 2 : 1;
    }
    return 0;
}

std::string WithoutLastByte(const std::string& text) {
    return text.empty() ? std::string() : text.substr(0, text.size() - 1);
}

}  // namespace

void SplitField(std::string& text, std::string_view separator, std::string& remainder) {
    const std::size_t place = FindSeparator(text, separator);
    if (place == 0) {
        remainder = text;
        text.clear();
        return;
    }
    remainder = text.substr(place - 1 + separator.size());
    text.resize(place - 1);
}

void ParseEntryLine(std::string_view line, ReportEntry& entry) noexcept {
    // Each field is set as soon as it is known: should anything fail (out of memory),
    // the fields not reached keep their earlier texts, and the caller goes on.
    try {
        std::string a(line.empty() ? std::string_view() : line.substr(1));
        std::string b;
        SplitField(a, kFieldSeparator, b);
        entry.Position = a;
        SplitField(b, kFieldSeparator, a);
        entry.FieldKey = b;
        SplitField(a, kFieldSeparator, b);
        entry.Flag = a;
        SplitField(b, kFieldSeparator, a);
        entry.Bold = b;
        SplitField(a, kFieldSeparator, b);
        entry.Caption = a;
        SplitField(b, kFieldSeparator, a);
        entry.ColWidth = b;
        SplitField(a, kFieldSeparator, b);
        entry.Font = a;
        entry.FontSize = WithoutLastByte(b);
        entry.PropertiesValue = entry.FieldKey + "-" + entry.Flag;
    } catch (...) {
    }
}

void SplitSlotText(const std::string& slotText, std::string& fieldKey, std::string& flag) {
    const std::size_t hyphen = slotText.find('-');
    if (hyphen == std::string::npos) {
        fieldKey.clear();
        flag = slotText.substr(0, 1);
        return;
    }
    fieldKey = slotText.substr(0, hyphen);
    flag = slotText.substr(hyphen + 1, 1);
}

void WriteEntryLine(TextFile& file, const ReportEntry& entry) {
    file.WriteChar('"');
    file.WriteText(entry.Position);
    for (const std::string* field : {&entry.FieldKey, &entry.Flag, &entry.Bold, &entry.Caption,
                                     &entry.ColWidth, &entry.Font, &entry.FontSize}) {
        file.WriteText(kFieldSeparator);
        file.WriteText(*field);
    }
    file.WriteChar('"');
    file.WriteLineEnd();
}

}  // namespace tw
