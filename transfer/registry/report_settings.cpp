#include "report_settings.h"

namespace tw {

std::string_view TypeSegment(ReportType type) {
    switch (type) {
        case ReportType::List:
            return "List\\";
        case ReportType::Comic:
            return "Comic\\";
        case ReportType::Table:
            break;
    }
    return "Table\\";
}

std::string_view OptionName(ReportType type) {
    switch (type) {
        case ReportType::List:
            return "Liste";
        case ReportType::Comic:
            return "Einzel-Comic";
        case ReportType::Table:
            break;
    }
    return "Tabelle";
}

std::string_view DefaultFontSize(ReportType type) {
    switch (type) {
        case ReportType::List:
            return "10";
        case ReportType::Comic:
            return "12";
        case ReportType::Table:
            break;
    }
    return "8";
}

}  // namespace tw
