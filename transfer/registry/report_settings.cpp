/*
 * Builds the registry path of a report type's settings, shortens full key paths to relative ones
 * and turns them back, and picks the type's option name and default font size.
 */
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

std::string TypeKeyPath(ReportType type) {
    std::string key = std::string(kSettingsRoot) + std::string(TypeSegment(type));
    key.pop_back();
    return key;
}

std::string RelativeKeyPath(const std::string& key, ReportType type) {
    const std::string typeKey = TypeKeyPath(type);
    if (key == typeKey) {
        return {};
    }
    // The backslash must follow the prefix, or a sibling "...\Table2" would pass as lying below
    // "...\Table"; the size test keeps that index in range. Letter case counts here.
    if (key.size() > typeKey.size() && key.compare(0, typeKey.size(), typeKey) == 0 &&
        key[typeKey.size()] == '\\') {
        return key.substr(typeKey.size() + 1);
    }
    // The leading backslash marks a full path: "Software\Other" becomes "\Software\Other", and
    // KeyPathFromRelative strips it again.
    return "\\" + key;
}

std::string KeyPathFromRelative(std::string_view relative, ReportType type) {
    // Tested first, since front() needs a character to look at.
    if (relative.empty()) {
        return TypeKeyPath(type);
    }
    if (relative.front() == '\\') {
        return std::string(relative.substr(1));
    }
    return TypeKeyPath(type) + "\\" + std::string(relative);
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
