// The command line's arguments and texts.
#include "command_line.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "command_line_messages.h"
#include "program_name.h"

namespace tw::app {
namespace {

template <typename Char>
bool IsBlank(Char c) {
    return c == Char(' ') || c == Char('\t');
}

// Lower case for the ASCII letters only: switches and type names are ASCII, and a byte
// above 127 must not match one of them by a locale's folding.
std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// One argument behind the program's name, from `at` on; `at` ends behind it. Only
// blanks, tabs, backslashes and double quotes are special, in either width.
template <typename Char>
std::basic_string<Char> NextArgument(std::basic_string_view<Char> line, std::size_t& at) {
    constexpr Char kQuote = '"';
    constexpr Char kBackslash = '\\';
    std::basic_string<Char> argument;
    bool quoted = false;
    while (at < line.size()) {
        const Char c = line[at];
        if (IsBlank(c) && !quoted) {
            break;
        }
        if (c == kBackslash) {
            const std::size_t first = at;
            while (at < line.size() && line[at] == kBackslash) {
                ++at;
            }
            const std::size_t backslashes = at - first;
            if (at == line.size() || line[at] != kQuote) {
                argument.append(backslashes, kBackslash);  // not in front of a quote: as they are
                continue;
            }
            argument.append(backslashes / 2, kBackslash);
            if (backslashes % 2 == 1) {
                argument += kQuote;  // escaped: a quote of the text
                ++at;
                continue;
            }
            // An even number: the quote behind them is a real one.
        } else if (c != kQuote) {
            argument += c;
            ++at;
            continue;
        }
        // A run of real quotes. Counting from 0 outside a quoted part and 1 inside one,
        // each quote counts one up; the count 3 gives a literal quote and starts again
        // at 0 (outside). The run leaves the part quoted where the count ends at 1.
        int count = quoted ? 2 : 1;
        ++at;
        while (at < line.size() && line[at] == kQuote) {
            ++at;
            if (++count == 3) {
                argument += kQuote;
                count = 0;
            }
        }
        quoted = count == 1;
    }
    return argument;
}

template <typename Char>
std::vector<std::basic_string<Char>> Split(std::basic_string_view<Char> line) {
    constexpr Char kQuote = '"';
    std::vector<std::basic_string<Char>> arguments;
    if (line.empty()) {
        return arguments;
    }
    // The program's name knows no escapes: a quote only groups, up to the next quote.
    std::size_t at = ProgramNameEnd(line.data(), line.size());
    if (line[0] == kQuote) {
        const bool closed = at >= 2 && line[at - 1] == kQuote;
        arguments.emplace_back(line.substr(1, at - (closed ? 2 : 1)));
    } else {
        arguments.emplace_back(line.substr(0, at));
    }
    for (;;) {
        while (at < line.size() && IsBlank(line[at])) {
            ++at;
        }
        if (at == line.size()) {
            return arguments;
        }
        arguments.push_back(NextArgument(line, at));
    }
}

// The switch an argument names, in lower case without its "/" or "-"; nullopt where the
// argument is no switch.
std::optional<std::string> SwitchName(std::string_view argument) {
    if (argument.empty() || (argument[0] != '/' && argument[0] != '-')) {
        return std::nullopt;
    }
    if (AsciiLower(argument) == "--help") {
        return "help";
    }
    return AsciiLower(argument.substr(1));
}

bool IsHelp(std::string_view argument) {
    const auto name = SwitchName(argument);
    return name && (*name == "?" || *name == "h" || *name == "help");
}

// The actions by their switches, in the order in which messages name them.
struct ActionSwitch {
    std::string_view name;
    CommandLineRequest::Action action;
    bool takesFile;
};
constexpr std::array<ActionSwitch, 4> kActionSwitches{{
    {"save", CommandLineRequest::Action::Save, true},
    {"load", CommandLineRequest::Action::Load, true},
    {"undo", CommandLineRequest::Action::Undo, false},
    {"compare", CommandLineRequest::Action::Compare, true},
}};

const ActionSwitch* ActionSwitchNamed(std::string_view name) {
    for (const ActionSwitch& candidate : kActionSwitches) {
        if (candidate.name == name) {
            return &candidate;
        }
    }
    return nullptr;
}

// A switch of ours, which cannot stand for a file name: "/save /q" lacks its file rather
// than naming the file "\q" at the drive's root.
bool IsKnownSwitch(std::string_view argument) {
    const auto name = SwitchName(argument);
    return name && (IsHelp(argument) || ActionSwitchNamed(*name) != nullptr || *name == "type" ||
                    *name == "q" || *name == "nobackup" || *name == "log" || *name == "once" ||
                    *name == "create");
}

// "/save und /load schließen einander aus.", the two in the order of kActionSwitches.
std::string BothActions(const ActionSwitch* one, const ActionSwitch* other) {
    if (other < one) {
        std::swap(one, other);
    }
    return MessageWith(messages::kActionsExcludeEachOther, {one->name, other->name});
}

struct TypeName {
    std::string_view name;  // lower case
    ReportType type;
};
constexpr std::array<TypeName, 6> kTypeNames{{{"tabelle", ReportType::Table},
                                              {"table", ReportType::Table},
                                              {"liste", ReportType::List},
                                              {"list", ReportType::List},
                                              {"einzel-comic", ReportType::Comic},
                                              {"comic", ReportType::Comic}}};

ReportType TypeNamed(std::string_view text) {
    const std::string lower = AsciiLower(text);
    for (const TypeName& entry : kTypeNames) {
        if (entry.name == lower) {
            return entry.type;
        }
    }
    throw EUsageError(MessageWith(messages::kUnknownReportType, {text}));
}

// /once keeps what it applied by the file's content, which a stream cannot be read for
// twice; /create makes the key that a load writes into.
void CheckOnceAndCreate(const CommandLineRequest& request) {
    using Action = CommandLineRequest::Action;
    if (request.once && request.action != Action::Load) {
        throw EUsageError(std::string(messages::kOnceOnlyForLoad));
    }
    if (request.once && request.fileName.empty()) {
        throw EUsageError(std::string(messages::kOnceNeedsFile));
    }
    if (request.create && request.action != Action::Load && request.action != Action::Compare) {
        throw EUsageError(std::string(messages::kCreateOnlyForLoadAndCompare));
    }
}

// "/type Alle": every report type, each with its own file in a folder.
bool NamesAllTypes(std::string_view text) {
    const std::string lower = AsciiLower(text);
    return lower == "alle" || lower == "all";
}

// What /type Alle cannot go with: /undo takes back one type's own record, and three
// files cannot share one standard stream.
void CheckAllTypes(const CommandLineRequest& request, const ActionSwitch& action) {
    if (request.action == CommandLineRequest::Action::Undo) {
        throw EUsageError(std::string(messages::kUndoOnlyForOneType));
    }
    if (request.fileName.empty()) {
        throw EUsageError(MessageWith(messages::kAllTypesNeedFolder, {action.name}));
    }
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    return Split(commandLine);
}

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine) {
    return Split(commandLine);
}

CommandLineRequest ParseArguments(const std::vector<std::string>& arguments) {
    CommandLineRequest request;
    if (std::any_of(arguments.begin(), arguments.end(), IsHelp)) {
        return request;
    }
    const ActionSwitch* action = nullptr;  // once one is given
    bool typeGiven = false;
    bool quietGiven = false;
    bool noBackupGiven = false;
    bool logGiven = false;
    bool onceGiven = false;
    bool createGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto name = SwitchName(argument);
        if (!name) {
            throw EUsageError(MessageWith(messages::kUnexpectedArgument, {argument}));
        }
        const auto once = [&](bool& given) {
            if (given) {
                throw EUsageError(MessageWith(messages::kSwitchTwice, {argument}));
            }
            given = true;
        };
        // The value behind a switch; `missing` is the message where it is missing.
        const auto value = [&](std::string_view missing) -> const std::string& {
            if (i + 1 == arguments.size() || IsKnownSwitch(arguments[i + 1])) {
                throw EUsageError(MessageWith(missing, {argument}));
            }
            return arguments[++i];
        };
        if (const ActionSwitch* named = ActionSwitchNamed(*name)) {
            if (action != nullptr && action != named) {
                throw EUsageError(BothActions(action, named));
            }
            bool given = action != nullptr;
            once(given);
            action = named;
            request.action = named->action;
            if (named->takesFile) {
                request.fileName = value(messages::kFileNameMissing);
            }
        } else if (*name == "nobackup") {
            once(noBackupGiven);
            request.backup = false;
        } else if (*name == "type") {
            once(typeGiven);
            const std::string& type = value(messages::kReportTypeMissing);
            request.allTypes = NamesAllTypes(type);
            if (!request.allTypes) {
                request.type = TypeNamed(type);
            }
        } else if (*name == "log") {
            once(logGiven);
            request.logFile = value(messages::kLogFileNameMissing);
            if (request.logFile.empty()) {
                throw EUsageError(MessageWith(messages::kLogFileNameEmpty, {argument}));
            }
        } else if (*name == "once") {
            once(onceGiven);
            request.once = true;
        } else if (*name == "create") {
            once(createGiven);
            request.create = true;
        } else if (*name == "q") {
            once(quietGiven);
            request.quiet = true;
        } else {
            throw EUsageError(MessageWith(messages::kUnknownSwitch, {argument}));
        }
    }
    if (action == nullptr) {
        throw EUsageError(std::string(messages::kNoAction));
    }
    if (!request.backup && request.action != CommandLineRequest::Action::Load &&
        request.action != CommandLineRequest::Action::Undo) {
        throw EUsageError(std::string(messages::kNoBackupOnlyForLoadAndUndo));
    }
    if (request.allTypes) {
        CheckAllTypes(request, *action);
    }
    CheckOnceAndCreate(request);
    return request;
}

std::string LogFileNamed(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        const auto name = SwitchName(arguments[i]);
        if (name && *name == "log" && !IsKnownSwitch(arguments[i + 1])) {
            return arguments[i + 1];
        }
    }
    return {};
}

std::string_view UsageText() {
    return messages::kUsage;
}

std::string SuccessMessage(const CommandLineRequest& request, std::size_t lines,
                           std::size_t changes) {
    using Action = CommandLineRequest::Action;
    const bool save = request.action == Action::Save;
    const std::string_view type = OptionName(request.type);
    // Standard output or input; /undo always names the record it took back.
    const bool stream = request.fileName.empty() && request.action != Action::Undo;
    const std::string_view message =
        save ? (stream ? messages::kSavedToStandardOutput : messages::kSaved)
        : request.action == Action::Compare
            ? (stream ? messages::kComparedFromStandardInput : messages::kCompared)
        : request.action == Action::Undo ? messages::kBroughtBack
        : stream                         ? messages::kLoadedFromStandardInput
                                         : messages::kLoaded;
    std::string counted;
    if (request.action == Action::Compare || request.action == Action::Undo ||
        (request.action == Action::Load && changes == 0)) {
        counted = changes == 0   ? std::string(messages::kNoChange)
                  : changes == 1 ? std::string(messages::kOneChange)
                                 : MessageWith(messages::kChanges, {std::to_string(changes)});
    } else {
        counted = lines == 1 ? std::string(messages::kOneLine)
                             : MessageWith(messages::kLines, {std::to_string(lines)});
    }
    if (stream) {
        return MessageWith(message, {type, counted});
    }
    // A save goes from the registry to the file, everything else the other way.
    return save ? MessageWith(message, {type, request.fileName, counted})
                : MessageWith(message, {request.fileName, type, counted});
}

std::string OnceSkippedMessage(const CommandLineRequest& request) {
    return MessageWith(messages::kAlreadyApplied, {request.fileName, OptionName(request.type)});
}

}  // namespace tw::app
