// Where the host keeps its report layouts below HKEY_CURRENT_USER, and the texts a
// save writes in place of empty attributes.
#pragma once

#include <string>
#include <string_view>

namespace tw {

// RadioGroup1's index in the window.
enum class ReportType { Table = 0, List = 1, Comic = 2 };

inline constexpr std::string_view kSettingsRoot =
    "Software\\VB and VBA Program Settings\\Tarnwell\\2.0\\Settings\\";
inline constexpr std::string_view kPropertiesKeyName = "Properties";
inline constexpr int kSlotCount = 38;  // slots "0" to "37"

// "Table\", "List\" or "Comic\": each with its own trailing backslash.
std::string_view TypeSegment(ReportType type);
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
