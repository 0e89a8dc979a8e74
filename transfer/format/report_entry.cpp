#include "report_entry.h"

#include <algorithm>

#include "text_file.h"

namespace tw {

void SplitField(std::string& text, std::string_view separator, std::string& remainder) {
    const std::string_view searched(text.data(), std::min(text.find('\0'), text.size()));
    const std::size_t found = FindSeparator(searched, separator, AnsiLeadByteTest());
    if (found == std::string_view::npos) {
        remainder = text;
        text.clear();
        return;
    }
    remainder.assign(text, found + separator.size());
    text.resize(found);
}

void ParseEntryLine(std::string_view line, ReportEntry& entry) {
    const EntryLineFields fields = FindEntryLineFields(line, AnsiLeadByteTest());
    // Each field is set as soon as it is known, in the order of the line. A line that
    // lies in one of the entry's own texts is safe: each field's part of the line lies
    // behind the parts of the fields set before it, and an assignment that fits
    // rewrites its text only from the front, never reaching the later parts.
    std::string* const inLineOrder[] = {&entry.Position, &entry.FieldKey, &entry.Flag,
                                        &entry.Bold,     &entry.Caption,  &entry.ColWidth,
                                        &entry.Font,     &entry.FontSize};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        inLineOrder[i]->assign(fields[i].In(line));
    }
    entry.PropertiesValue.assign(entry.FieldKey).append(1, '-').append(entry.Flag);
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
