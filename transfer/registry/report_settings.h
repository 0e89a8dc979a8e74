// Where the host keeps its report layouts below HKEY_CURRENT_USER, and the texts a
// save writes in place of empty attributes.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tw {

// RadioGroup1's index in the window.
enum class ReportType { Table = 0, List = 1, Comic = 2 };
inline constexpr std::array<ReportType, 3> kReportTypes{ReportType::Table, ReportType::List,
                                                        ReportType::Comic};

inline constexpr std::string_view kSettingsRoot =
    "Software\\VB and VBA Program Settings\\Tarnwell\\2.0\\Settings\\";
inline constexpr std::string_view kPropertiesKeyName = "Properties";
inline constexpr int kSlotCount = 38;  // slots "0" to "37"

// "Table\", "List\" or "Comic\": each with its own trailing backslash.
std::string_view TypeSegment(ReportType type);
// The report type's key from HKEY_CURRENT_USER, as the load names it: SettingsRoot and
// the type segment, without its trailing backslash.
std::string TypeKeyPath(ReportType type);
// A key's path relative to the report type's key ("" for that key itself); a key
// elsewhere keeps its path from HKEY_CURRENT_USER, behind a backslash. The load writes
// below the report type's key alone.
std::string RelativeKeyPath(const std::string& key, ReportType type);
// The path from HKEY_CURRENT_USER that RelativeKeyPath gave `relative`.
std::string KeyPathFromRelative(std::string_view relative, ReportType type);
// The type's option name in the window: "Tabelle", "Liste", "Einzel-Comic".
std::string_view OptionName(ReportType type);

// Value names of an entry key.
inline constexpr std::string_view kBoldValue = "Bold";
inline constexpr std::string_view kCaptionValue = "Caption";
inline constexpr std::string_view kColWidthValue = "ColWidth";
inline constexpr std::string_view kFontValue = "Font";
inline constexpr std::string_view kFontSizeValue = "FontSize";

// Defaults a save puts in place of an empty attribute. A caption has none.
inline constexpr std::string_view kDefaultBold = "0";
inline constexpr std::string_view kDefaultColWidth = "2";
inline constexpr std::string_view kDefaultFont = "Comic Sans MS";
std::string_view DefaultFontSize(ReportType type);  // "8", "10", "12"

}  // namespace tw
