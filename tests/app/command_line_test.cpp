// The command line: how a line splits into arguments, what the arguments ask for and
// every way they can be wrong, and the success line. Natively and under Wine; under
// Wine the split is also held against shell32's CommandLineToArgvW on the same table.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>
#endif

namespace tw::app {
namespace {

using Arguments = std::vector<std::string>;

// One row of the table that both split tests walk. `what` serves as the failure text only, while
// `arguments` must match this program's split and, on Windows, shell32's too; so a new row may ask
// only for what CommandLineToArgvW itself does.
struct SplitCase {
    const char* what;
    std::string line;
    Arguments arguments;  // the program first
};

// The first argument has rules of its own: a backslash escapes nothing there, and a closing quote
// ends it even with no blank behind, so "tw"x gives tw and x. Later, 2n backslashes before a quote
// give n and the quote groups; one more makes the quote literal. Inside quotes a doubled quote
// gives one quote and ends the quoting: of four quotes the first opens, the next two give a quote
// and close, the fourth opens again, which is why the blank before y stays in the argument.
const SplitCase kSplitCases[] = {
    {"the program alone", "tw.exe", {"tw.exe"}},
    {"a quoted program with blanks",
     "\"C:\\Program Files\\tw.exe\" /save x",
     {"C:\\Program Files\\tw.exe", "/save", "x"}},
    {"the program ends at its closing quote", "\"tw\"x y", {"tw", "x", "y"}},
    {"backslashes in the program are kept", "C:\\a\\\"b c", {"C:\\a\\\"b", "c"}},
    {"the program ends at a tab", "tw.exe\t/q", {"tw.exe", "/q"}},
    {"an unterminated quoted program", "\"C:\\tw x", {"C:\\tw x"}},
    {"blanks and tabs between arguments, and trailing",
     "tw  /save\t \tx.twr \t ",
     {"tw", "/save", "x.twr"}},
    {"a quoted argument keeps its blanks",
     "tw /save \"Neue Datei.twr\"",
     {"tw", "/save", "Neue Datei.twr"}},
    {"two quotes are an empty argument",
     "tw /save \"\" /type Liste",
     {"tw", "/save", "", "/type", "Liste"}},
    {"empty arguments side by side", "tw \"\" \"\"", {"tw", "", ""}},
    {"quotes inside an argument only group", "tw a\"b c\"d", {"tw", "ab cd"}},
    {"backslashes not before a quote are as they are", "tw C:\\a\\\\b\\", {"tw", "C:\\a\\\\b\\"}},
    {"a backslash before a quote makes it literal", "tw a\\\"b", {"tw", "a\"b"}},
    {"three backslashes and a quote: one backslash and a quote", "tw a\\\\\\\"b", {"tw", "a\\\"b"}},
    {"two backslashes and a quote: one backslash, the quote groups",
     "tw \"a\\\\\" b",
     {"tw", "a\\", "b"}},
    {"a folder's trailing backslash escapes the closing quote",
     "tw \"C:\\dir\\\" /q",
     {"tw", "C:\\dir\" /q"}},
    {"four backslashes before a quote: two backslashes", "tw a\\\\\\\\\"b c\"", {"tw", "a\\\\b c"}},
    {"doubled quote inside quotes: a quote, and the quoting ends",
     "tw \"a\"\"b c\"",
     {"tw", "a\"b", "c"}},
    {"three quotes outside quotes: one quote", "tw \"\"\"x", {"tw", "\"x"}},
    {"four quotes: one quote, quoting goes on", "tw \"\"\"\" y", {"tw", "\" y"}},
    {"six quotes: two quotes", "tw \"\"\"\"\"\" y", {"tw", "\"\"", "y"}},
    {"an unterminated quoted argument runs to the end", "tw /save \"a b", {"tw", "/save", "a b"}},
    {"umlauts (Windows-1252) are plain characters",
     "tw /save B\xFC"
     "cher\\\xC4nderung.twr",
     {"tw", "/save",
      "B\xFC"
      "cher\\\xC4nderung.twr"}},
    {"quoted umlauts and sharp s",
     "tw \"Gr\xF6\xDF"
     "e Liste.twr\"",
     {"tw",
      "Gr\xF6\xDF"
      "e Liste.twr"}},
    {"bytes above 127 that look like blanks elsewhere are text",
     "tw a\xA0"
     "b",
     {"tw",
      "a\xA0"
      "b"}},
};

TEST(CommandLineTest, SplitsLikeCommandLineToArgvW) {
    for (const SplitCase& c : kSplitCases) {
        EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.what;
    }
    // Kept out of the table because the system differs here: CommandLineToArgvW answers an empty
    // string with the path of the running executable, so such a row would fail the comparison
    // below.
    EXPECT_TRUE(SplitCommandLine("").empty());
}

#ifdef _WIN32
// Windows-1252 bytes as UTF-16. Each byte becomes one unit, so a buffer of ansi.size() is enough.
std::wstring Wide(const std::string& ansi) {
    std::wstring wide(ansi.size(), L'\0');
    // The code page is fixed at 1252 instead of the system's own, so that \xFC is the same letter
    // on any machine. The length is passed explicitly, so no terminator is counted; the wstring
    // has its own for c_str().
    const int length = MultiByteToWideChar(1252, 0, ansi.data(), static_cast<int>(ansi.size()),
                                           wide.data(), static_cast<int>(wide.size()));
    // A call that converts nothing returns 0, as it does for an empty line, and leaves an empty
    // string.
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

// The way back from Wide, for one argument that shell32 ended with a null. The first call has no
// buffer and only asks for the size, the second one converts.
std::string Ansi(const wchar_t* wide) {
    const int size = WideCharToMultiByte(1252, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(1252, 0, wide, -1, ansi.data(), size, nullptr, nullptr);
    // With a length of -1 the size includes the terminating null, which has to go or no comparison
    // with a std::string would hold. An empty argument has size 1 and becomes "".
    ansi.resize(static_cast<std::size_t>(size) - 1);
    return ansi;
}

// The system's own split of the same lines, as Unicode and back.
TEST(CommandLineTest, SplitAgreesWithTheSystemsCommandLineToArgvW) {
    for (const SplitCase& c : kSplitCases) {
        int count = 0;
        // The wide line is a temporary that lives until this statement ends; that is enough, as
        // the returned array and its strings lie in a block of their own.
        LPWSTR* split = CommandLineToArgvW(Wide(c.line).c_str(), &count);
        // Fatal, unlike the comparison below, because the loop would read through the null
        // pointer.
        ASSERT_NE(split, nullptr) << c.what;
        Arguments system;
        for (int i = 0; i < count; ++i) {
            system.push_back(Ansi(split[i]));
        }
        // One call frees the pointers and the strings together. It must come after the loop, which
        // has copied each argument into `system` by then.
        LocalFree(split);
        EXPECT_EQ(SplitCommandLine(c.line), system) << c.what;
    }
}
#endif

using Expected = std::variant<CommandLineRequest, std::string>;  // request or usage error

// The defaults stand for the switches left out: table report, not quiet, with a backup. A row thus
// names only what its arguments change.
CommandLineRequest Request(CommandLineRequest::Action action, std::string fileName,
                           ReportType type = ReportType::Table, bool quiet = false,
                           bool backup = true) {
    // The values go in by position, so they depend on the order in which CommandLineRequest
    // declares its members. allTypes is not given and keeps its default.
    return CommandLineRequest{action, std::move(fileName), type, quiet, backup};
}

constexpr auto kSave = CommandLineRequest::Action::Save;
constexpr auto kLoad = CommandLineRequest::Action::Load;
constexpr auto kUndo = CommandLineRequest::Action::Undo;
constexpr auto kCompare = CommandLineRequest::Action::Compare;
// A request with nothing set is what the help switches have to give.
const CommandLineRequest kHelp{};

// These strings and kHelp have to stand above kParseCases, which copies them: globals of one file
// are initialized in the order of their definition.
const std::string kNoAction = "Es fehlt /save, /load, /undo oder /compare.";
const std::string kNoBackupAlone = "/nobackup gilt nur f\xFCr /load und /undo.";
// The literal is split because a hex escape takes in all hex digits that follow: \xDF and the "e"
// of "en" would be read as one number too large for a char. "f\xFCr" above needs no split, since r
// is no hex digit.
const std::string kBothActions =
    "/save und /load schlie\xDF"
    "en einander aus.";

// `expected` holds either the request or the exact text of the usage error, and which of them it
// holds decides what the test demands.
struct ParseCase {
    Arguments arguments;
    Expected expected;
};

// A known switch after /save, /load or /compare means that the name is missing, but "-x.twr" and
// "/tmp/x.twr" are names, and so is "", the standard stream. Help wins even over an unknown
// switch. Messages repeat a switch as it was typed (-Load), except that two actions excluding each
// other are named in the fixed order /save, /load, /undo, /compare: "-load a -save b" still gives
// "/save und /load".
const ParseCase kParseCases[] = {
    // What can be asked for.
    {{"/save", "x.twr"}, Request(kSave, "x.twr")},
    {{"/load",
      "C:\\Layouts\\B\xFC"
      "cher.twr"},
     Request(kLoad,
             "C:\\Layouts\\B\xFC"
             "cher.twr")},
    {{"-LOAD", "", "/Type", "liste", "-q"}, Request(kLoad, "", ReportType::List, true)},
    {{"/type", "Einzel-Comic", "/SaVe", "a"}, Request(kSave, "a", ReportType::Comic)},
    {{"/save", "a", "/type", "TABELLE"}, Request(kSave, "a", ReportType::Table)},
    {{"/save", "a", "/type", "table"}, Request(kSave, "a", ReportType::Table)},
    {{"/save", "a", "-type", "List"}, Request(kSave, "a", ReportType::List)},
    {{"/save", "a", "/type", "einzel-comic"}, Request(kSave, "a", ReportType::Comic)},
    {{"/save", "a", "/type", "Comic"}, Request(kSave, "a", ReportType::Comic)},
    {{"/q", "/save", " x "}, Request(kSave, " x ", ReportType::Table, true)},
    {{"/save", "-x.twr"}, Request(kSave, "-x.twr")},  // a name, not a switch of ours
    {{"/load", "/tmp/x.twr"}, Request(kLoad, "/tmp/x.twr")},
    {{"/load", "a", "/nobackup"}, Request(kLoad, "a", ReportType::Table, false, false)},
    {{"/undo"}, Request(kUndo, "")},
    {{"-UNDO", "/type", "Liste", "/q"}, Request(kUndo, "", ReportType::List, true)},
    {{"/NoBackup", "/undo"}, Request(kUndo, "", ReportType::Table, false, false)},
    {{"/compare", "a", "/type", "comic"}, Request(kCompare, "a", ReportType::Comic)},
    {{"-Compare", "", "/q"}, Request(kCompare, "", ReportType::Table, true)},
    // The usage, whatever else stands there.
    {{"/?"}, kHelp},
    {{"-?"}, kHelp},
    {{"-h"}, kHelp},
    {{"/H"}, kHelp},
    {{"--help"}, kHelp},
    {{"--HELP"}, kHelp},
    {{"/help"}, kHelp},
    {{"/save", "x", "/?"}, kHelp},
    {{"/bogus", "-h"}, kHelp},
    // Every usage error, with what it says.
    {{}, kNoAction},
    {{"/q"}, kNoAction},
    {{"/type", "Liste"}, kNoAction},
    {{"/nobackup"}, kNoAction},
    {{"/x"}, "Unbekannter Schalter \"/x\"."},
    {{"/save", "a", "/quiet"}, "Unbekannter Schalter \"/quiet\"."},
    {{"--save", "a"}, "Unbekannter Schalter \"--save\"."},
    {{"-"}, "Unbekannter Schalter \"-\"."},
    {{"x.twr"}, "Unerwartetes Argument \"x.twr\"."},
    {{"/save", "a", "b"}, "Unerwartetes Argument \"b\"."},
    {{"/undo", "x.twr"}, "Unerwartetes Argument \"x.twr\"."},
    {{""}, "Unerwartetes Argument \"\"."},
    {{"/save"}, "Nach /save fehlt der Dateiname."},
    {{"/q", "-Load"}, "Nach -Load fehlt der Dateiname."},
    {{"/save", "/q"}, "Nach /save fehlt der Dateiname."},
    {{"/save", "/type", "Liste"}, "Nach /save fehlt der Dateiname."},
    {{"/compare"}, "Nach /compare fehlt der Dateiname."},
    {{"/load", "/nobackup"}, "Nach /load fehlt der Dateiname."},
    {{"/compare", "/undo"}, "Nach /compare fehlt der Dateiname."},
    {{"/load", "a", "/type"}, "Nach /type fehlt der Report-Typ."},
    {{"/load", "a", "/type", "/q"}, "Nach /type fehlt der Report-Typ."},
    {{"/save", "a", "/type", "Foo"},
     "Unbekannter Report-Typ \"Foo\": erlaubt sind Tabelle, Liste und Einzel-Comic (oder "
     "Table, List, Comic)."},
    {{"/save", "a", "/type", ""},
     "Unbekannter Report-Typ \"\": erlaubt sind Tabelle, Liste und Einzel-Comic (oder "
     "Table, List, Comic)."},
    {{"/save", "a", "/type", "Einzel Comic"},
     "Unbekannter Report-Typ \"Einzel Comic\": erlaubt sind Tabelle, Liste und Einzel-Comic "
     "(oder Table, List, Comic)."},
    {{"/save", "a", "/load", "b"}, kBothActions},
    {{"-load", "a", "-save", "b"}, kBothActions},
    {{"/undo", "/load", "a"},
     "/load und /undo schlie\xDF"
     "en einander aus."},
    {{"/compare", "a", "/save", "b"},
     "/save und /compare schlie\xDF"
     "en einander aus."},
    {{"/undo", "/compare", "a"},
     "/undo und /compare schlie\xDF"
     "en einander aus."},
    {{"/undo", "-Undo"}, "Der Schalter -Undo steht doppelt."},
    {{"/load", "a", "/nobackup", "/NOBACKUP"}, "Der Schalter /NOBACKUP steht doppelt."},
    {{"/save", "a", "/nobackup"}, kNoBackupAlone},
    {{"/nobackup", "/compare", "a"}, kNoBackupAlone},
    {{"/save", "a", "-SAVE", "b"}, "Der Schalter -SAVE steht doppelt."},
    {{"/save", "a", "/type", "Liste", "/type", "Liste"}, "Der Schalter /type steht doppelt."},
    {{"/save", "a", "/q", "/Q"}, "Der Schalter /Q steht doppelt."},
};

// The brackets make empty arguments and blanks visible in a failure: -Compare, "" and /q are shown
// as "[-Compare] [] [/q] ".
std::string Shown(const Arguments& arguments) {
    std::string shown;
    for (const std::string& argument : arguments) {
        shown += "[" + argument + "] ";
    }
    return shown;
}

TEST(CommandLineTest, ArgumentsGiveTheRequestOrNameTheirProblem) {
    for (const ParseCase& c : kParseCases) {
        // Adds the arguments to any failure in this pass of the loop, as the checks below do not
        // name their row.
        SCOPED_TRACE(Shown(c.arguments));
        if (const auto* expected = std::get_if<CommandLineRequest>(&c.expected)) {
            // Caught here, so that an unexpected usage error fails its own row and the rows after
            // it still run.
            try {
                const CommandLineRequest request = ParseArguments(c.arguments);
                EXPECT_EQ(request.action, expected->action);
                // For the help rows this also shows that nothing read earlier is left over: "/save
                // x /?" must come back without the x.
                EXPECT_EQ(request.fileName, expected->fileName);
                EXPECT_EQ(request.type, expected->type);
                EXPECT_EQ(request.quiet, expected->quiet);
                EXPECT_EQ(request.backup, expected->backup);
            } catch (const EUsageError& e) {
                ADD_FAILURE() << "usage error: " << e.Message();
            }
        } else {
            try {
                ParseArguments(c.arguments);
                // Reached only if ParseArguments returned. ADD_FAILURE records the failure and
                // goes on without throwing, so it does not end up in the handler below.
                ADD_FAILURE() << "no usage error";
            } catch (const EUsageError& e) {
                EXPECT_EQ(e.Message(), std::get<std::string>(c.expected));
            }
        }
    }
}

// An empty file name stands for a standard stream: output for a save, input for a load or a
// comparison.
TEST(CommandLineTest, SuccessLineNamesTypeFileAndLines) {
    const struct {
        CommandLineRequest request;
        // Lines of the layout, but for a comparison the number of changes. Both have a singular at
        // 1; 0 gives "0 Zeilen" for lines and "keine \xC4nderung" for changes.
        std::size_t lines;
        std::string line;
    } cases[] = {
        {Request(kSave, "C:\\a b.twr"), 38,
         "Gespeichert: Report-Typ Tabelle -> \"C:\\a b.twr\", 38 Zeilen."},
        {Request(kSave, "", ReportType::Comic), 38,
         "Gespeichert: Report-Typ Einzel-Comic -> Standardausgabe, 38 Zeilen."},
        {Request(kLoad,
                 "B\xFC"
                 "cher.twr",
                 ReportType::List),
         1,
         "Geladen: \"B\xFC"
         "cher.twr\" -> Report-Typ Liste, 1 Zeile."},
        {Request(kLoad, ""), 0, "Geladen: Standardeingabe -> Report-Typ Tabelle, 0 Zeilen."},
        {Request(kUndo, "C:\\S\\Liste_2024-05-01_09-05-07.twr", ReportType::List), 38,
         "Zur\xFC"
         "ckgeholt: \"C:\\S\\Liste_2024-05-01_09-05-07.twr\" -> Report-Typ Liste, "
         "38 Zeilen."},
        {Request(kCompare, "a.twr"), 0,
         "Verglichen: \"a.twr\" -> Report-Typ Tabelle, keine \xC4nderung."},
        {Request(kCompare, ""), 1,
         "Verglichen: Standardeingabe -> Report-Typ Tabelle, 1 \xC4nderung."},
        {Request(kCompare, "a.twr"), 3,
         "Verglichen: \"a.twr\" -> Report-Typ Tabelle, 3 \xC4nderungen."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SuccessMessage(c.request, c.lines), c.line);
    }
}

// Every line of the usage ends in CR LF, as the program's other texts do on Windows.
TEST(CommandLineTest, UsageLinesEndInCrLf) {
    const std::string_view usage = UsageText();
    // Fatal, because size() - 2 below would wrap around on a shorter text.
    ASSERT_GE(usage.size(), 2u);
    EXPECT_EQ(usage.substr(usage.size() - 2), "\r\n");
    // Visits each LF in turn. The search goes on one behind the last hit; after the final LF that
    // is the end of the text, where find gives npos and the loop stops.
    for (std::size_t at = usage.find('\n'); at != std::string_view::npos;
         at = usage.find('\n', at + 1)) {
        EXPECT_EQ(usage[at - 1], '\r') << "bare LF at " << at;
    }
}

}  // namespace
}  // namespace tw::app
