// ParseEntryLine on any bytes: it takes the line apart exactly as the plain rules do
// (entry_line_reference.h: split after split, with copies), under a single-byte code
// page and, through the one-pass search itself, under a double-byte one; it never fails;
// PropertiesValue is FieldKey + "-" + Flag; SplitField splits as the plain rules split;
// and a line composed from the fields it gave parses to the same fields again whenever
// those fields can travel through a line unchanged.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "entry_line_fields.h"
#include "entry_line_reference.h"
#include "report_entry.h"

namespace {

bool TravelsUnchanged(const std::string& field) {
    return field.find(tw::kFieldSeparator) == std::string::npos &&
           field.find('\0') == std::string::npos &&
           !(field.size() >= 2 && field.compare(field.size() - 2, 2, "\",") == 0);
}

std::string Compose(const tw::ReportEntry& e) {
    std::string line = "\"" + e.Position;
    for (const std::string* field :
         {&e.FieldKey, &e.Flag, &e.Bold, &e.Caption, &e.ColWidth, &e.Font, &e.FontSize}) {
        line += std::string(tw::kFieldSeparator) + *field;
    }
    return line + "\"";
}

std::array<std::string, 8> LineFields(const tw::ReportEntry& e) {
    return {e.Position, e.FieldKey, e.Flag, e.Bold, e.Caption, e.ColWidth, e.Font, e.FontSize};
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Shift_JIS lead bytes, standing in for a double-byte ANSI code page.
bool IsShiftJisLeadByte(unsigned char byte) noexcept {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);

    // The one-pass search against the plain rules, under both kinds of code page.
    for (const tw::LeadByteTest leadBytes : {tw::LeadByteTest{nullptr}, &IsShiftJisLeadByte}) {
        const tw::EntryLineFields fields = tw::FindEntryLineFields(line, leadBytes);
        const auto expected = tw::test::ReferenceEntryLineFields(line, leadBytes);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            Check(fields[i].In(line) == expected[i]);
        }
    }

    // The whole parse, under the code page of this process (single-byte).
    tw::ReportEntry entry;
    tw::ParseEntryLine(line, entry);
    Check(LineFields(entry) == tw::test::ReferenceEntryLineFields(line, nullptr));
    Check(entry.PropertiesValue == entry.FieldKey + "-" + entry.Flag);

    std::string head(line);
    std::string remainder = "old";
    tw::SplitField(head, tw::kFieldSeparator, remainder);
    std::string expectedHead(line);
    std::string expectedRemainder;
    tw::test::ReferenceSplitField(expectedHead, expectedRemainder, nullptr);
    Check(head == expectedHead && remainder == expectedRemainder);

    const std::string* firstSeven[] = {&entry.Position, &entry.FieldKey, &entry.Flag, &entry.Bold,
                                       &entry.Caption,  &entry.ColWidth, &entry.Font};
    for (const std::string* field : firstSeven) {
        if (!TravelsUnchanged(*field)) {
            return 0;
        }
    }
    tw::ReportEntry again;
    tw::ParseEntryLine(Compose(entry), again);
    Check(LineFields(again) == LineFields(entry));
    return 0;
}
