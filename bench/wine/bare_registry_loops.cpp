/*
 * Loads and saves a layout with direct Win32 registry and file calls under HKEY_CURRENT_USER.
 * PrepareEntries parses the file beforehand into key paths and value texts, and BareLoad then
 * writes these out, so both must be given the same report type. BareSave goes the other way: it
 * walks the slots, follows each to its entry key and writes all lines to the file at once.
 * BareLoad opens the Properties key without creating it, so that key must exist, while BareSave
 * fills in defaults where keys or values are absent.
 */
#include "bare_registry_loops.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "report_entry.h"
#include "text_file.h"

namespace tw::bench {
namespace {

// Callers append a subkey name directly, so the result has to end in a backslash.
std::string TypeKey(ReportType type) {
    return std::string(kSettingsRoot) + std::string(TypeSegment(type));
}

void Check(LSTATUS status, const char* what) {
    if (status != ERROR_SUCCESS) {
        throw std::runtime_error(std::string(what) + " failed: " + std::to_string(status));
    }
}

void SetText(HKEY key, const char* name, const std::string& text) {
    // The size counts the terminating NUL, as REG_SZ data requires; an empty text is therefore
    // stored as one byte.
    Check(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() + 1)),
          "RegSetValueExA");
}

// Type and size first, then the data: what every read of ours does.
std::string QueryText(HKEY key, const char* name) {
    DWORD type = 0;
    DWORD size = 0;
    // A null key, a value that cannot be queried and a value without data all give an empty text,
    // which lets BareSave pass on keys that did not open.
    if (key == nullptr ||
        RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0) {
        return {};
    }
    std::string data(size, '\0');
    Check(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size),
          "RegQueryValueExA");
    // Registry sizes normally include the NUL: "Arial" comes back as 6 bytes and is cut to 5.
    // strnlen also copes with data stored without a NUL.
    data.resize(strnlen(data.c_str(), size));
    return data;
}

std::string OrDefault(std::string text, std::string_view fallback) {
    return text.empty() ? std::string(fallback) : text;
}

}  // namespace

std::vector<PreparedEntry> PrepareEntries(const std::string& fileName, ReportType type) {
    std::vector<PreparedEntry> entries;
    TextFile file;
    file.Bind(fileName);
    file.OpenForReading();
    file.IOTest();
    ReportEntry entry;
    while (!file.EndOfFile()) {
        ParseEntryLine(file.ReadLine(), entry);
        PreparedEntry prepared{
            entry.Position, entry.PropertiesValue, TypeKey(type) + entry.FieldKey, {}};
        prepared.attributes = {{"Bold", entry.Bold}, {"Caption", entry.Caption}};
        // Only a table's entries get a column width, so they carry five attributes and those of
        // other types four.
        if (type == ReportType::Table) {
            prepared.attributes.emplace_back("ColWidth", entry.ColWidth);
        }
        prepared.attributes.emplace_back("Font", entry.Font);
        prepared.attributes.emplace_back("FontSize", entry.FontSize);
        entries.push_back(std::move(prepared));
    }
    file.Close();
    file.IOTest();
    return entries;
}

void BareLoad(const std::string& fileName, ReportType type,
              const std::vector<PreparedEntry>& entries) {
    HKEY properties = nullptr;
    Check(RegOpenKeyExA(HKEY_CURRENT_USER, (TypeKey(type) + "Properties").c_str(), 0,
                        KEY_ALL_ACCESS, &properties),
          "RegOpenKeyExA");
    HANDLE file = CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::vector<char> block(64 * 1024);
    DWORD got = 0;
    // The bytes are thrown away, since `entries` already holds the parsed content; the loop only
    // adds the cost of reading the file. A successful read of 0 bytes is the end of the file.
    while (ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) &&
           got > 0) {
    }
    CloseHandle(file);
    for (const PreparedEntry& entry : entries) {
        SetText(properties, entry.position.c_str(), entry.propertiesValue);
        HKEY key = nullptr;
        // Opens the entry key if it is there already, so loading the same layout again overwrites
        // its values.
        Check(RegCreateKeyExA(HKEY_CURRENT_USER, entry.entryPath.c_str(), 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              "RegCreateKeyExA");
        for (const auto& [name, text] : entry.attributes) {
            SetText(key, name, text);
        }
        RegCloseKey(key);
    }
    RegCloseKey(properties);
}

void BareSave(const std::string& fileName, ReportType type) {
    HKEY properties = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, (TypeKey(type) + "Properties").c_str(), 0, KEY_READ,
                  &properties);
    std::string lines;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string position = std::to_string(slot);
        const std::string slotText = QueryText(properties, position.c_str());
        // The slot text is split at its first hyphen: "Feld7-1" gives the key "Feld7" and the flag
        // "1". Without a hyphen the key is empty and the flag is the first character, if there is
        // one.
        const std::size_t hyphen = slotText.find('-');
        const std::string fieldKey = hyphen == std::string::npos ? "" : slotText.substr(0, hyphen);
        const std::string flag = slotText.substr(hyphen == std::string::npos ? 0 : hyphen + 1, 1);
        HKEY key = nullptr;
        // `key` stays null when the entry key is missing, and the fields below then take their
        // defaults. An empty `fieldKey` makes this the path of the type's own key.
        RegOpenKeyExA(HKEY_CURRENT_USER, (TypeKey(type) + fieldKey).c_str(), 0, KEY_READ, &key);
        // The order is that of the fields in a line. An unused slot still yields a full line, with
        // its position and the defaults; the caption has no default and stays empty.
        const std::string fields[] = {
            position,
            fieldKey,
            flag,
            OrDefault(QueryText(key, "Bold"), kDefaultBold),
            QueryText(key, "Caption"),
            OrDefault(QueryText(key, "ColWidth"), kDefaultColWidth),
            OrDefault(QueryText(key, "Font"), kDefaultFont),
            OrDefault(QueryText(key, "FontSize"), DefaultFontSize(type)),
        };
        if (key != nullptr) {
            RegCloseKey(key);
        }
        lines += '"';
        for (const std::string& field : fields) {
            // Comparing addresses finds the first field, the one that needs no separator before
            // it; the outer quotes are added around the loop.
            lines += (&field == fields ? "" : "\",\"") + field;
        }
        lines += "\"\r\n";
    }
    if (properties != nullptr) {
        RegCloseKey(properties);
    }
    HANDLE file = CreateFileA(fileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace tw::bench
