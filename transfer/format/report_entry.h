// One report entry and its line in the report-definition file:
//   "Position","FieldKey","Flag","Bold","Caption","ColWidth","Font","FontSize" CR LF
// Fields are stored byte for byte: no escaping, nothing trimmed.
#pragma once

#include <string>
#include <string_view>

#include "entry_line_fields.h"  // kFieldSeparator

namespace tw {

class TextFile;

struct ReportEntry {
    std::string Position;
    std::string PropertiesValue;  // the slot text, FieldKey + "-" + Flag after a parse
    std::string Bold;
    std::string Caption;
    std::string ColWidth;
    std::string Font;
    std::string FontSize;
    std::string FieldKey;
    std::string Flag;
};

// Leaves in `text` what stands in front of the first `separator` and puts what
// follows it into `remainder`. Without a separator `text` becomes empty and
// `remainder` takes all of it. The search ends at the first NUL byte of `text`.
void SplitField(std::string& text, std::string_view separator, std::string& remainder);

// Sets all nine fields of `entry` from one line (without its line end), which may lie
// in one of the entry's own texts. Checks nothing. Where memory runs out it raises
// std::bad_alloc with the entry half set: the caller must not use it then (the load
// stops rather than store a line with the fields of the one before).
void ParseEntryLine(std::string_view line, ReportEntry& entry);

// Splits a slot text at its first hyphen: `fieldKey` is what stands in front of it,
// `flag` the one byte behind it (empty when the hyphen is last); what follows that byte
// is dropped. Without a hyphen `fieldKey` is empty and `flag` is the first byte.
void SplitSlotText(const std::string& slotText, std::string& fieldKey, std::string& flag);

// Writes the entry's line, line end included. The caller runs the I/O test.
void WriteEntryLine(TextFile& file, const ReportEntry& entry);

}  // namespace tw
