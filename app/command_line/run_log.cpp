// The log's line.
#include "run_log.h"

#include "exit_codes.h"
#include "padded_number.h"

namespace tw::app {
namespace {

// The exit field of a report type that /type Alle skipped: it has no exit code.
constexpr char kSkippedExitField[] = "-";

std::string TwoDigits(int number) {
    return PaddedNumber(number, 2);
}

// The parameter is unsigned because ANSI letters from 0x80 up are negative in a signed char and
// would pass for control bytes.
bool SplitsTheLine(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == '%';
}

std::string TypeField(const CommandLineRequest& request) {
    return request.allTypes ? "Alle" : std::string(OptionName(request.type));
}

}  // namespace

std::string IsoTime(const RunLogStamp& stamp) {
    const std::string date = PaddedNumber(stamp.year, 4);
    // The sign comes off before the division: -210 gives 210, so 3 and 30, written "-03:30".
    // Dividing -30 itself would give 0 hours and lose the sign there.
    const int offset = stamp.offsetMinutes < 0 ? -stamp.offsetMinutes : stamp.offsetMinutes;
    return date + "-" + TwoDigits(stamp.month) + "-" + TwoDigits(stamp.day) + "T" +
           TwoDigits(stamp.hour) + ":" + TwoDigits(stamp.minute) + ":" + TwoDigits(stamp.second) +
           (stamp.offsetMinutes < 0 ? "-" : "+") + TwoDigits(offset / 60) + ":" +
           TwoDigits(offset % 60);
}

std::string RunLogField(std::string_view text) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string field;
    field.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A tab (0x09) becomes "%09": the upper four bits pick the first digit, the lower four the
        // second.
        if (SplitsTheLine(byte)) {
            field += '%';
            field += kHex[byte >> 4];
            field += kHex[byte & 0xF];
        } else {
            field += c;
        }
    }
    return field;
}

std::string RunLogAction(const CommandLineRequest& request) {
    // Without a default case, a compiler that warns of unhandled enumerators points here when an
    // action is added. Help ends in the empty string.
    switch (request.action) {
        case CommandLineRequest::Action::Save:
            return "/save";
        case CommandLineRequest::Action::Load:
            return "/load";
        case CommandLineRequest::Action::Undo:
            return "/undo";
        case CommandLineRequest::Action::Compare:
            return "/compare";
        case CommandLineRequest::Action::Help:
            break;
    }
    return {};
}

std::string RunLogLine(const RunLogStamp& stamp, const TypeRun& run) {
    // Arguments that failed to parse leave no request worth logging; its default values would look
    // like a real run.
    const bool usageError = run.outcome.exitCode == kExitUsage;
    // The order here is the column order. A count of 0 is written as "0", so it stays distinct
    // from no count.
    const std::string fields[] = {
        IsoTime(stamp),
        stamp.computer,
        stamp.user,
        usageError ? std::string() : RunLogAction(run.request),
        usageError ? std::string() : TypeField(run.request),
        usageError ? std::string() : run.request.fileName,
        run.outcome.skipped ? std::string(kSkippedExitField) : std::to_string(run.outcome.exitCode),
        run.outcome.changes ? std::to_string(*run.outcome.changes) : std::string(),
        run.outcome.message,
    };
    std::string line;
    // Each field is escaped before its tab is added, so a raw tab in the line is always a
    // separator, and empty fields keep their column.
    for (const std::string& field : fields) {
        line += RunLogField(field);
        line += '\t';
    }
    line.pop_back();  // no tab behind the last field
    return line + "\r\n";
}

}  // namespace tw::app
