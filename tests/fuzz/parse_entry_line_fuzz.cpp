// ParseEntryLine on any bytes: it never fails, always joins PropertiesValue from
// FieldKey and Flag, and a line composed from the fields it gave parses to the same
// fields again whenever those fields can travel through a line unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    tw::ReportEntry entry;
    tw::ParseEntryLine(line, entry);
    Check(entry.PropertiesValue == entry.FieldKey + "-" + entry.Flag);

    const std::string* firstSeven[] = {&entry.Position, &entry.FieldKey, &entry.Flag, &entry.Bold,
                                       &entry.Caption,  &entry.ColWidth, &entry.Font};
    for (const std::string* field : firstSeven) {
        if (!TravelsUnchanged(*field)) {
            return 0;
        }
    }
    tw::ReportEntry again;
    tw::ParseEntryLine(Compose(entry), again);
    Check(again.Position == entry.Position && again.FieldKey == entry.FieldKey &&
          again.Flag == entry.Flag && again.Bold == entry.Bold && again.Caption == entry.Caption &&
          again.ColWidth == entry.ColWidth && again.Font == entry.Font &&
          again.FontSize == entry.FontSize);
    return 0;
}
