// The command line's arguments and texts.
#include "command_line.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "program_name.h"
#include "quoted.h"

namespace tw::app {
namespace {

// Turns a raw command line into a checked CommandLineRequest and words the German usage, error and
// result texts. Split takes the program's name off by ProgramNameEnd and cuts the rest with
// NextArgument, in either character width. ParseArguments then walks the arguments behind the name
// once, recognises them through SwitchName and the two name tables, and judges combinations of
// switches only after that walk, because the switches may come in any order. What it refuses
// leaves as an EUsageError that carries the finished message. The functions share only constant
// tables and the usage text, which is built once.
template <typename Char>
bool IsBlank(Char c) {
    return c == Char(' ') || c == Char('\t');
}

// Lower case for the ASCII letters only: switches and type names are ASCII, and a byte
// above 127 must not match one of them by a locale's folding.
std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // A byte above 127 is either negative (signed char) or greater than 'Z' (unsigned char),
        // so it fails this range test and stays as it is.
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
    // Split has skipped the blanks before the call, so the first pass consumes at least one
    // character and Split's own loop moves forward. A blank ends the argument only outside quotes;
    // a part left open runs to the end of the line.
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
            // The end of the line is tested first, as line[at] would otherwise read behind the
            // view. Backslashes in the middle of a path, as in C:\new\a, come through here
            // undivided.
            if (at == line.size() || line[at] != kQuote) {
                argument.append(backslashes, kBackslash);  // not in front of a quote: as they are
                continue;
            }
            // Each pair in front of a quote stands for one backslash. Three and a quote give 3 / 2
            // = 1 backslash and, being odd, a literal quote; two and a quote give one backslash,
            // and the quote then opens or closes a part.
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
        // Example: in "a""b c" the first quote opens the part (count 1). The pair behind the a
        // starts at 2 and reaches 3, which adds a literal quote and resets to 0, so the part is
        // closed, the blank behind the b ends the argument, and the result is a"b.
        while (at < line.size() && line[at] == kQuote) {
            ++at;
            if (++count == 3) {
                argument += kQuote;
                count = 0;
            }
        }
        // Counts 0 and 2 both mean outside: a bare "" goes 1, 2 and leaves an empty argument,
        // while four quotes from outside go 1, 2, 3 (a literal quote, back to 0), 1 and leave the
        // part open.
        quoted = count == 1;
    }
    return argument;
}

// The first entry is the program's name, without its quotes; the arguments follow in their order.
// An argument written as "" is kept as an empty string, which ParseArguments accepts as the value
// of a file switch.
template <typename Char>
std::vector<std::basic_string<Char>> Split(std::basic_string_view<Char> line) {
    constexpr Char kQuote = '"';
    std::vector<std::basic_string<Char>> arguments;
    // Without this, line[0] below would read from an empty view.
    if (line.empty()) {
        return arguments;
    }
    // The program's name knows no escapes: a quote only groups, up to the next quote.
    std::size_t at = ProgramNameEnd(line.data(), line.size());
    if (line[0] == kQuote) {
        // For "a b" in quotes, at is 5 and the name takes 5 - 2 = 3 characters from index 1; with
        // the closing quote missing, at is 4 and 4 - 1 = 3 gives the same name. The test for at
        // least 2 keeps a lone opening quote from counting as its own closing one.
        const bool closed = at >= 2 && line[at - 1] == kQuote;
        arguments.emplace_back(line.substr(1, at - (closed ? 2 : 1)));
    } else {
        arguments.emplace_back(line.substr(0, at));
    }
    for (;;) {
        while (at < line.size() && IsBlank(line[at])) {
            ++at;
        }
        // Tested after the blanks are skipped, so that trailing blanks add no empty argument.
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
    // Cutting off one character would leave "-help", which IsHelp does not know.
    if (AsciiLower(argument) == "--help") {
        return "help";
    }
    // A lone "/" gives an empty name rather than nullopt, so ParseArguments reports it as an
    // unknown switch, not as an unexpected argument.
    return AsciiLower(argument.substr(1));
}

bool IsHelp(std::string_view argument) {
    const auto name = SwitchName(argument);
    return name && (*name == "?" || *name == "h" || *name == "help");
}

// The actions by their switches, in the order in which messages name them.
struct ActionSwitch {
    // Lower case and without "/" or "-", because it is compared with what SwitchName returns.
    std::string_view name;
    CommandLineRequest::Action action;
    // Where true, ParseArguments takes the next argument as the file name, and a missing one is an
    // error.
    bool takesFile;
};
constexpr std::array<ActionSwitch, 4> kActionSwitches{{
    {"save", CommandLineRequest::Action::Save, true},
    {"load", CommandLineRequest::Action::Load, true},
    {"undo", CommandLineRequest::Action::Undo, false},
    {"compare", CommandLineRequest::Action::Compare, true},
}};

// The pointer leads into kActionSwitches and stays valid for the whole run. Callers use it as the
// action's identity and, in BothActions, its address as the rank in the table, so it must not
// point to a copy.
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
    // A new switch in ParseArguments belongs in this list as well: a name that is missing here is
    // taken as the value of the switch before it. "/save /foo" therefore names a file "/foo",
    // while "/save /log" is refused.
    const auto name = SwitchName(argument);
    return name && (IsHelp(argument) || ActionSwitchNamed(*name) != nullptr || *name == "type" ||
                    *name == "q" || *name == "nobackup" || *name == "log" || *name == "once" ||
                    *name == "create");
}

// "/save und /load schließen einander aus.", the two in the order of kActionSwitches.
std::string BothActions(const ActionSwitch* one, const ActionSwitch* other) {
    // Both pointers lead into the same array, so comparing them gives the table's order. "/load a
    // /save b" arrives as load, save and is swapped, so the message names /save first.
    if (other < one) {
        std::swap(one, other);
    }
    return "/" + std::string(one->name) + " und /" + std::string(other->name) +
           " schließen einander aus.";
}

struct TypeName {
    // TypeNamed lowers only the typed text, so an entry with a capital letter would never match.
    std::string_view name;  // lower case
    ReportType type;
};
constexpr std::array<TypeName, 6> kTypeNames{{{"tabelle", ReportType::Table},
                                              {"table", ReportType::Table},
                                              {"liste", ReportType::List},
                                              {"list", ReportType::List},
                                              {"einzel-comic", ReportType::Comic},
                                              {"comic", ReportType::Comic}}};

// Knows single types only. The message offers "Alle", but that word would be refused here too, so
// ParseArguments asks NamesAllTypes first. The message shows the text as it was typed, not the
// lowered copy.
ReportType TypeNamed(std::string_view text) {
    const std::string lower = AsciiLower(text);
    for (const TypeName& entry : kTypeNames) {
        if (entry.name == lower) {
            return entry.type;
        }
    }
    throw EUsageError("Unbekannter Report-Typ " + Quoted(text) +
                      ": erlaubt sind Tabelle, Liste, Einzel-Comic und Alle (oder Table, List, "
                      "Comic, All).");
}

// /once keeps what it applied by the file's content, which a stream cannot be read for
// twice; /create makes the key that a load writes into.
void CheckOnceAndCreate(const CommandLineRequest& request) {
    using Action = CommandLineRequest::Action;
    if (request.once && request.action != Action::Load) {
        throw EUsageError("/once gilt nur für /load.");
    }
    // Only a /load gets this far with /once, and it has taken a value for its file; an empty name
    // therefore means that "" was given, which stands for standard input.
    if (request.once && request.fileName.empty()) {
        throw EUsageError("/once braucht eine Datei, nicht \"\".");
    }
    if (request.create && request.action != Action::Load && request.action != Action::Compare) {
        throw EUsageError("/create gilt nur für /load und /compare.");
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
    // Must come before the test of the file name: /undo takes no file, so its name is empty and it
    // would be told to give a folder.
    if (request.action == CommandLineRequest::Action::Undo) {
        throw EUsageError("/undo gilt nur für einen Report-Typ, nicht für /type Alle.");
    }
    if (request.fileName.empty()) {
        throw EUsageError("Mit /type Alle steht nach /" + std::string(action.name) +
                          " ein Ordner, nicht \"\".");
    }
}

std::string BuildUsageText() {
    // A comma ends each line of the text. Neighbouring literals without one are joined into a
    // single line, as the first two are.
    constexpr std::string_view kLines[] = {
        "TW-ReportDef-Saver: das Report-Layout eines Report-Typs zwischen Registry und Datei "
        "kopieren.",
        "",
        "Aufruf:",
        "  TW-ReportDef-Saver.exe /save DATEI [/type TYP] [/q]",
        "  TW-ReportDef-Saver.exe /load DATEI [/type TYP] [/once] [/create] [/nobackup]",
        "                         [/q]",
        "  TW-ReportDef-Saver.exe /undo [/type TYP] [/nobackup] [/q]",
        "  TW-ReportDef-Saver.exe /compare DATEI [/type TYP] [/create] [/q]",
        "  TW-ReportDef-Saver.exe /?",
        "Jeder Aufruf außer /? nimmt auch /log PROTOKOLL.",
        "",
        "  /save DATEI    speichert das Layout des Report-Typs aus der Registry in DATEI",
        "  /load DATEI    lädt DATEI als Layout des Report-Typs in die Registry: ganz",
        "                 oder gar nicht, nach einer Sicherung dessen, was es ändert",
        "  /undo          nimmt zurück, was die neueste Sicherung des Report-Typs hält,",
        "                 nach einer Sicherung des jetzigen Stands (ein zweites /undo",
        "                 nimmt das erste zurück)",
        "  /compare DATEI zeigt, was /load DATEI ändern würde, und ändert nichts",
        "  /type TYP      Tabelle, Liste oder Einzel-Comic (auch Table, List, Comic);",
        "                 ohne /type: Tabelle. Alle (All): jeder Report-Typ mit seiner",
        "                 Datei im Ordner DATEI: Tabelle.twr, Liste.twr, Einzel-Comic.twr",
        "  /once          lädt DATEI nur, wenn ihr Inhalt diesem Report-Typ noch nicht",
        "                 mit /once geladen wurde; sonst \"schon angewendet\", Exit-Code 0",
        "  /create        legt mit /load oder /compare den Schlüssel des Report-Typs an,",
        "                 wo Tarnwell ihn nicht angelegt hat (/undo entfernt ihn wieder)",
        "  /nobackup      ohne Sicherung: Der alte Stand bleibt nur im Speicher. Ein",
        "                 Fehler beim Schreiben wird zurückgenommen, ein Abbruch des",
        "                 Programms nicht.",
        "  /q             keine Meldung bei Erfolg",
        "  /log PROTOKOLL hängt eine Zeile über den Aufruf an die Datei PROTOKOLL an",
        "  /?             diese Hilfe (auch -h, --help)",
        "",
        "DATEI gilt, wie sie dasteht: relativ zum Arbeitsordner, ohne ergänzte Endung.",
        "\"\" steht für die Standardausgabe (/save) bzw. die Standardeingabe (/load,",
        "/compare).",
        "Schalter beginnen mit / oder -, groß oder klein geschrieben.",
        "Ohne Argumente öffnet sich das Fenster.",
        "",
        "Sicherungen: in %LOCALAPPDATA%\\TW-ReportDef-Saver\\Sicherungen, nur für",
        "diesen Computer, je Report-Typ die neuesten 20. Jede hält den alten Stand",
        "genau dessen, was ein Laden oder /undo ändert. Ein Laden, das nichts ändert,",
        "schreibt nichts und legt keine Sicherung an. Schlägt ein Schreiben fehl, ist",
        "alles wieder wie vorher; ein abgebrochenes Laden nimmt der nächste Start des",
        "Programms zurück. Eine beschädigte Sicherung wendet er nicht an, er legt sie",
        "beiseite (Endung .abgelehnt) und sagt es. Zwei Programme zugleich warten",
        "aufeinander (höchstens 5 Sekunden).",
        "",
        "/compare schreibt je Änderung eine Zeile auf die Standardausgabe, etwa",
        "  Schlüssel \"Neu\": neu",
        "  Wert \"Properties\" \"0\": \"Nummer-1\" -> \"Nummer-2\"",
        "  Wert \"Nummer\" \"Bold\": (fehlt) -> \"1\"",
        "Schlüssel heißen relativ zum Report-Typ; (kein Text) ist ein Wert, der kein",
        "Text ist. In \"...\" stehen \\\\ \\\" \\r \\n \\t für \\ \" CR LF Tab, \\xHH für jedes",
        "andere Byte unter 20 (hex) und 7F.",
        "",
        "/type Alle: /save schreibt alle drei Dateien; /load und /compare nehmen jede,",
        "die es gibt, und nennen jede fehlende (fehlen alle, ist das ein Fehler).",
        "/compare schreibt vor die Zeilen jedes Typs eine Zeile wie \"Report-Typ Liste:\".",
        "",
        "/log: je Report-Typ eine Zeile, die Felder durch Tabulatoren getrennt: Zeit,",
        "Computer, Benutzer, Aktion, Report-Typ, Datei, Exit-Code, Änderungen, Meldung.",
        "Tabulator, Zeilenumbruch, andere Steuerzeichen und % stehen als %HH (hex).",
        "",
        "Exit-Code: 0 erledigt (/compare: keine Änderung), 1 Vorgang fehlgeschlagen,",
        "2 falscher Aufruf, 3 /compare: Änderungen gefunden. Bei /type Alle der",
        "schlechteste: 1 vor 3 vor 0.",
    };
    std::string text;
    for (const std::string_view line : kLines) {
        text.append(line);
        // The last line gets its line end too, so the text needs none appended when it is written
        // out.
        text += "\r\n";
    }
    return text;
}

}  // namespace

// Where the line is not empty, the result starts with the program's name. ParseArguments expects
// the arguments behind it and would refuse the name as an unexpected argument.
std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    return Split(commandLine);
}

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine) {
    return Split(commandLine);
}

// Returns a complete, consistent request or throws at the first mistake; nothing is carried out
// here. An empty list is an error too, since no action is named.
CommandLineRequest ParseArguments(const std::vector<std::string>& arguments) {
    CommandLineRequest request;
    // Help wins from any position and before any check: "/foo -h" gives the untouched default
    // request, not an error. An argument meant as a value counts as well, as in "/save -h".
    if (std::any_of(arguments.begin(), arguments.end(), IsHelp)) {
        return request;
    }
    // A pointer rather than request.action, because a default request already holds some action
    // and could not tell that none was given.
    const ActionSwitch* action = nullptr;  // once one is given
    bool typeGiven = false;
    bool quietGiven = false;
    bool noBackupGiven = false;
    bool logGiven = false;
    bool onceGiven = false;
    bool createGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Bound to the element, not to i: after value() has moved i on, messages still name the
        // switch and not its value.
        const std::string& argument = arguments[i];
        const auto name = SwitchName(argument);
        if (!name) {
            throw EUsageError("Unerwartetes Argument " + Quoted(argument) + ".");
        }
        const auto once = [&](bool& given) {
            if (given) {
                throw EUsageError("Der Schalter " + argument + " steht doppelt.");
            }
            given = true;
        };
        // The value behind a switch; `what` names it in the message where it is missing.
        const auto value = [&](std::string_view what) -> const std::string& {
            // The end is tested first, so arguments[i + 1] exists when it is read. An empty
            // argument is no switch and passes as a value.
            if (i + 1 == arguments.size() || IsKnownSwitch(arguments[i + 1])) {
                throw EUsageError("Nach " + argument + " fehlt " + std::string(what) + ".");
            }
            // Moving i on keeps the loop from reading the value as an argument of its own. The
            // reference leads into the caller's vector, so no copy is made here.
            return arguments[++i];
        };
        if (const ActionSwitch* named = ActionSwitchNamed(*name)) {
            if (action != nullptr && action != named) {
                throw EUsageError(BothActions(action, named));
            }
            // A different action was refused above, so an action already set means the same one
            // again: "/save a /save b" is reported as a doubled switch.
            bool given = action != nullptr;
            once(given);
            action = named;
            request.action = named->action;
            if (named->takesFile) {
                request.fileName = value("der Dateiname");
            }
        } else if (*name == "nobackup") {
            once(noBackupGiven);
            request.backup = false;
        } else if (*name == "type") {
            once(typeGiven);
            const std::string& type = value("der Report-Typ");
            // With Alle, request.type keeps its default, so allTypes has to be asked before type.
            request.allTypes = NamesAllTypes(type);
            if (!request.allTypes) {
                request.type = TypeNamed(type);
            }
        } else if (*name == "log") {
            once(logGiven);
            request.logFile = value("der Dateiname des Protokolls");
            // Unlike DATEI, the log has no standard stream that "" could stand for.
            if (request.logFile.empty()) {
                throw EUsageError("Nach " + argument + " steht \"\" statt eines Dateinamens.");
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
            throw EUsageError("Unbekannter Schalter " + Quoted(argument) + ".");
        }
    }
    if (action == nullptr) {
        throw EUsageError("Es fehlt /save, /load, /undo oder /compare.");
    }
    // Waits for the end of the loop, so that "/nobackup /save a" is refused just as "/save a
    // /nobackup" is.
    if (!request.backup && request.action != CommandLineRequest::Action::Load &&
        request.action != CommandLineRequest::Action::Undo) {
        throw EUsageError("/nobackup gilt nur für /load und /undo.");
    }
    // The test for a missing action above has to stay ahead of this, as action is dereferenced
    // here.
    if (request.allTypes) {
        CheckAllTypes(request, *action);
    }
    CheckOnceAndCreate(request);
    return request;
}

// Checks nothing else and throws no usage error, so it also finds the log of a command line that
// ParseArguments refuses. With "/log a /log b" it returns a; an empty result means that no usable
// name was found.
std::string LogFileNamed(const std::vector<std::string>& arguments) {
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // list.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        const auto name = SwitchName(arguments[i]);
        if (name && *name == "log" && !IsKnownSwitch(arguments[i + 1])) {
            return arguments[i + 1];
        }
    }
    return {};
}

std::string_view UsageText() {
    // Built at the first call and kept to the program's end; the returned view would dangle if the
    // string were an ordinary local.
    static const std::string text = BuildUsageText();
    return text;
}

std::string SuccessMessage(const CommandLineRequest& request, std::size_t lines,
                           std::size_t changes) {
    using Action = CommandLineRequest::Action;
    const bool save = request.action == Action::Save;
    const std::string type = "Report-Typ " + std::string(OptionName(request.type));
    const std::string file = !request.fileName.empty() ? Quoted(request.fileName)
                             : save                    ? "Standardausgabe"
                                                       : "Standardeingabe";
    const char* verb = save                                ? "Gespeichert: "
                       : request.action == Action::Compare ? "Verglichen: "
                       : request.action == Action::Undo    ? "Zurückgeholt: "
                                                           : "Geladen: ";
    std::string counted;
    // A load that changed nothing says so instead of counting lines. With 12 lines and 3 changes,
    // /load reports "12 Zeilen." and /compare "3 Änderungen.".
    if (request.action == Action::Compare || request.action == Action::Undo ||
        (request.action == Action::Load && changes == 0)) {
        counted = changes == 0   ? "keine Änderung."
                  : changes == 1 ? "1 Änderung."
                                 : std::to_string(changes) + " Änderungen.";
    } else {
        counted = std::to_string(lines) + (lines == 1 ? " Zeile." : " Zeilen.");
    }
    // A save goes from the registry to the file, everything else the other way.
    return verb + (save ? type : file) + " -> " + (save ? file : type) + ", " + counted;
}

// Needs no wording for a stream: CheckOnceAndCreate has refused /once with an empty file name.
std::string OnceSkippedMessage(const CommandLineRequest& request) {
    return "Übersprungen: " + Quoted(request.fileName) + " -> Report-Typ " +
           std::string(OptionName(request.type)) + ", schon angewendet.";
}

}  // namespace tw::app
