// /compare's changes: the load against a recording store, and the lines that tell them.
#include "load_comparison.h"

#include <optional>

#include "load_plan.h"
#include "operations_messages.h"

namespace tw {

namespace {

// The two markers come back without quotes while real text passes through QuotedText, so a value
// whose text is "(fehlt)" still reads differently from a missing one.
std::string ValueText(const std::optional<RegistryData>& value) {
    if (!value) {
        return std::string(messages::kValueMissing);
    }
    if (value->type != kRegSz) {
        return std::string(messages::kValueNoText);
    }
    std::string_view text = value->data;
    // Drops one NUL at most: data stored without a terminator stays whole, and a second trailing
    // NUL shows as \x00.
    if (!text.empty() && text.back() == '\0') {
        text.remove_suffix(1);
    }
    return QuotedText(text);
}

}  // namespace

std::string QuotedText(std::string_view text) {
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, 0xFC would be negative, pass the test below 0x20 and be escaped;
        // as unsigned it is kept as it is.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                quoted += "\\\\";
                break;
            case '"':
                quoted += "\\\"";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    quoted += "\\x";
                    // High half first: 0x1B gives '1', then 'B', so \x1B.
                    quoted += kHexDigits[byte >> 4];
                    quoted += kHexDigits[byte & 0xF];
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

std::string ChangeLine(const RegistryChange& change, ReportType type) {
    const std::string key = QuotedText(RelativeKeyPath(change.key, type));
    // No value name means a created key, which has no states to show.
    if (!change.value) {
        return MessageWith(messages::kNewKeyLine, {key});
    }
    return MessageWith(messages::kValueLine, {key, QuotedText(*change.value),
                                              ValueText(change.before), ValueText(change.after)});
}

void CompareLoad(RegistryStore& registry, platform::FileSystem& files, const std::string& fileName,
                 ReportType type, std::vector<std::string>& changes, PropertiesKey propertiesKey) {
    std::vector<RegistryChange> rehearsed;
    const auto tell = [&] {
        for (const RegistryChange& change : rehearsed) {
            changes.push_back(ChangeLine(change, type));
        }
    };
    // RehearseLoad fills `rehearsed` even when it throws, except for ENotReportDefinition, which
    // leaves it empty and so adds no lines.
    try {
        RehearseLoad(registry, files, fileName, type, rehearsed, propertiesKey);
    } catch (...) {
        tell();
        throw;
    }
    // Outside the try, so that an exception while appending cannot run tell() again and repeat
    // lines.
    tell();
}

}  // namespace tw
