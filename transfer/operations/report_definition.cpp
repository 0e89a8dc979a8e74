// The test of an entry line, and the refusal of a file without one.
#include "report_definition.h"

#include "entry_line_fields.h"
#include "operations_messages.h"
#include "report_settings.h"

namespace tw {
namespace {

// The slot number as a save writes it, a leading zero allowed: "0" to "37".
bool IsSlotNumber(std::string_view text) {
    if (text.empty() || text.size() > 2) {
        return false;
    }
    int slot = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        slot = slot * 10 + (c - '0');
    }
    return slot < kSlotCount;
}

}  // namespace

bool IsEntryLine(std::string_view line) {
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') {
        return false;
    }
    // Found as the load finds them, so that a line counts only where the load reads
    // its slot from it.
    const EntryLineFields fields = FindEntryLineFields(line, AnsiLeadByteTest());
    const FieldSpan& font = fields[6];
    const FieldSpan& fontSize = fields[7];
    // A field that no separator ends begins at 0; a found one behind the opening quote.
    // The closing quote must lie behind the last separator, not be its last byte.
    return font.begin != 0 && fontSize.begin < line.size() && IsSlotNumber(fields[0].In(line));
}

ENotReportDefinition::ENotReportDefinition(const std::string& fileName)
    : Exception(fileName.empty() ? std::string(messages::kStandardInputNoReportDefinition)
                                 : MessageWith(messages::kNoReportDefinition, {fileName})) {}

}  // namespace tw
