// The command line: how a line splits into arguments (ANSI and wide alike), how the
// arguments become ANSI text, what they ask for and every way they can be wrong, and the
// success line. Natively and under Wine; under Wine both splits are also held against
// shell32's CommandLineToArgvW on the same tables.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "argument_conversion.h"
#include "program_name.h"

#ifdef _WIN32
#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>
#endif

namespace tw::app {
namespace {

using Arguments = std::vector<std::string>;
using WideArguments = std::vector<std::wstring>;

// A line and its arguments, the program first; ANSI or wide.
template <typename Char>
struct SplitCaseOf {
    // Label for a failure message. It says which splitting rule the row stands for, since the
    // escaped lines themselves are hard to read.
    const char* what;
    // The whole command line as a process receives it, program name included. The C++ escapes hide
    // its real length: "tw a\\\"b" in the source is the eight characters tw a\"b.
    std::basic_string<Char> line;
    // The expected split, with the program at index 0 and without the quotes around it. Every row
    // has at least this one element, which the tests that compare from begin() + 1 need.
    std::vector<std::basic_string<Char>> arguments;
};
using SplitCase = SplitCaseOf<char>;
using WideSplitCase = SplitCaseOf<wchar_t>;

// Two sets of rules meet here. In the program's name a backslash never escapes and a closing quote
// ends the name even without a blank, so "tw"x y gives tw, x, y. In the arguments, 2n backslashes
// before a quote give n and the quote groups, while 2n+1 give n and a literal quote. Inside quotes
// a doubled quote gives one quote and ends the quoting. Six quotes thus give two: open, quote and
// end, open, quote and end.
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
    // Kept out of the table because CommandLineToArgvW answers an empty line with the path of the
    // running executable, so the comparison with the system's split could not hold for such a row.
    EXPECT_TRUE(SplitCommandLine("").empty());
}

// Characters that no ANSI code page of ours holds, some of which its look-alikes would
// turn into blanks or quotes.
const WideSplitCase kWideSplitCases[] = {
    {"a fullwidth quote is a plain character",
     L"tw /save \"x\uFF02 /type \uFF02Liste\"",
     {L"tw", L"/save", L"x\uFF02 /type \uFF02Liste"}},
    {"unquoted fullwidth quotes group nothing",
     L"tw /save x\uFF02 /type \uFF02Liste",
     {L"tw", L"/save", L"x\uFF02", L"/type", L"\uFF02Liste"}},
    {"a letter outside Windows-1252",
     L"tw /save \u0141ukasz.twr",
     {L"tw", L"/save", L"\u0141ukasz.twr"}},
    {"an ideographic space separates nothing", L"tw a\u3000b", {L"tw", L"a\u3000b"}},
    {"a fullwidth backslash escapes nothing", L"tw \"a\uFF3C\" b", {L"tw", L"a\uFF3C", L"b"}},
    {"a program in a folder outside the code page",
     L"\"C:\\Users\\\u0141ukasz\\tw.exe\" /q",
     {L"C:\\Users\\\u0141ukasz\\tw.exe", L"/q"}},
    {"a character beyond 16 bits", L"tw \"\U0001F600 x\"", {L"tw", L"\U0001F600 x"}},
};

// ANSI text as wide text, each byte the character of the same number (as Windows-1252
// maps the bytes the table uses outside ASCII).
std::wstring Widened(const std::string& text) {
    std::wstring wide;
    for (const char c : text) {
        // The step through unsigned char matters where char is signed: the byte \xFC would
        // otherwise be widened with its sign and end as 0xFFFC or higher instead of 0x00FC.
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return wide;
}

// The wide split follows the same rules as the ANSI one, and takes every character
// above 127 as plain text.
// The console companion hands on everything behind its own name, behind the program's
// quoted name: the program must then find the same arguments as in the line itself.
TEST(CommandLineTest, WhatFollowsTheProgramsNameSplitsAsInTheWholeLine) {
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(c.what);
        // Takes the line from the end of the program's name on, with any blanks kept as they are.
        // substr throws if the position lies past the end of the line, so a name end that
        // overshoots an unterminated quoted program fails the test too.
        const std::string rest = c.line.substr(ProgramNameEnd(c.line.data(), c.line.size()));
        // The new name is quoted so that it ends at its closing quote whatever follows. For the
        // row "tw"x y the text x y may come directly behind the name and must still be split into
        // x and y, not joined to the program.
        const Arguments handedOn = SplitCommandLine("\"C:\\tw.exe\"" + rest);
        // Fatal on purpose: the next check reads handedOn[0] and the one after it starts at
        // begin() + 1, both of which need an element.
        ASSERT_FALSE(handedOn.empty());
        EXPECT_EQ(handedOn[0], "C:\\tw.exe");
        if (!c.arguments.empty()) {
            // The program is left out on both sides because it was replaced. Everything behind it
            // has to match, empty arguments included.
            EXPECT_EQ(Arguments(handedOn.begin() + 1, handedOn.end()),
                      Arguments(c.arguments.begin() + 1, c.arguments.end()));
        }
    }
}

// The first loop widens the ANSI table, so both overloads are held to one set of expected values
// and cannot drift apart. The second adds characters beyond one byte, such as U+FF02, which must
// not act as a quote.
TEST(CommandLineTest, TheWideSplitFollowsTheSameRules) {
    for (const SplitCase& c : kSplitCases) {
        WideArguments expected;
        for (const std::string& argument : c.arguments) {
            expected.push_back(Widened(argument));
        }
        // EXPECT_TRUE on a comparison shows neither of the two lists when it fails, so the row's
        // label is the only thing that tells which case broke.
        EXPECT_TRUE(SplitCommandLine(Widened(c.line)) == expected) << c.what;
    }
    for (const WideSplitCase& c : kWideSplitCases) {
        EXPECT_TRUE(SplitCommandLine(c.line) == c.arguments) << c.what;
    }
    // The argument's type selects the wide overload. A default view has a null data pointer as
    // well as length zero, so the split has to look at the length before it reads a character.
    EXPECT_TRUE(SplitCommandLine(std::wstring_view()).empty());
}

// The flags that ask WideCharToMultiByte for an exact conversion: where a code page
// takes other flags than most, the call would fail with ERROR_INVALID_FLAGS on Windows
// (Wine 8 takes them, so only this test sees a wrong choice).
TEST(CommandLineTest, ExactConversionFlagsSuitTheCodePage) {
    // The rows form three groups. Most code pages can forbid look-alikes and report a replaced
    // character. 65001 and 54936 accept only the flag that makes the call fail on invalid input.
    // The remaining ones accept no flags at all. 57002 and 57011 are the two ends of one range, so
    // a test for the range that is off by one at either end shows up here.
    const struct {
        std::uint32_t codePage;
        std::uint32_t flags;
        // True in just those rows that expect kNoBestFitChars. WideCharToMultiByte can say that it
        // used the default character only for some code pages; for UTF-8 and UTF-7 it fails when
        // it is asked to.
        bool reportsDefaultChar;
    } cases[] = {
        {1252, kNoBestFitChars, true},
        {1250, kNoBestFitChars, true},
        {932, kNoBestFitChars, true},
        {936, kNoBestFitChars, true},
        {949, kNoBestFitChars, true},
        {950, kNoBestFitChars, true},
        {874, kNoBestFitChars, true},
        {437, kNoBestFitChars, true},
        {65001, kErrorOnInvalidChars, false},
        {54936, kErrorOnInvalidChars, false},
        {42, 0, false},
        {50220, 0, false},
        {50229, 0, false},
        {57002, 0, false},
        {57011, 0, false},
        {65000, 0, false},
    };
    for (const auto& c : cases) {
        const ExactConversion exact = ExactConversionFor(c.codePage);
        EXPECT_EQ(exact.flags, c.flags) << c.codePage;
        EXPECT_EQ(exact.reportsDefaultChar, c.reportsDefaultChar) << c.codePage;
    }
}

#ifdef _WIN32
// Uses 1252 by number, not the system's current code page, because the bytes in the tables are
// written in Windows-1252 whatever the machine is set to.
std::wstring Wide(const std::string& ansi) {
    // One byte of Windows-1252 becomes one UTF-16 unit, so a buffer of the same length is enough
    // and no call to ask for the size is needed.
    std::wstring wide(ansi.size(), L'\0');
    const int length = MultiByteToWideChar(1252, 0, ansi.data(), static_cast<int>(ansi.size()),
                                           wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

std::string Ansi(const wchar_t* wide) {
    // With -1 as the length the text is read up to its terminating null, and the size returned
    // counts that null: an empty argument gives 1, not 0.
    const int size = WideCharToMultiByte(1252, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(1252, 0, wide, -1, ansi.data(), size, nullptr, nullptr);
    // Drops the terminating null that was converted along with the text. Left in, it would make
    // the string one character longer than the expected one and every comparison would fail. This
    // relies on size being at least 1, as it is after a successful conversion.
    ansi.resize(static_cast<std::size_t>(size) - 1);
    return ansi;
}

// The system's own split of the same lines, as Unicode and back.
TEST(CommandLineTest, SplitAgreesWithTheSystemsCommandLineToArgvW) {
    for (const SplitCase& c : kSplitCases) {
        int count = 0;
        // The wide copy of the line is a temporary that lives until the end of this statement.
        // That is long enough, because the strings in the result lie in memory of their own.
        LPWSTR* split = CommandLineToArgvW(Wide(c.line).c_str(), &count);
        ASSERT_NE(split, nullptr) << c.what;
        Arguments system;
        for (int i = 0; i < count; ++i) {
            system.push_back(Ansi(split[i]));
        }
        // The array and the strings it points to are one block, released by this single call. Each
        // argument therefore has to be copied into system before it.
        LocalFree(split);
        EXPECT_EQ(SplitCommandLine(c.line), system) << c.what;
    }
}

WideArguments SystemSplit(const std::wstring& line) {
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(line.c_str(), &count);
    if (split == nullptr) {
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded and an empty list returned. The caller's comparison then fails as well, since
        // every row expects at least the program.
        ADD_FAILURE() << "CommandLineToArgvW: " << GetLastError();
        return {};
    }
    // Builds a std::wstring from each pointer, so the list no longer depends on the block that is
    // freed next.
    const WideArguments arguments(split, split + count);
    LocalFree(split);
    return arguments;
}

// The wide split against the system's on the wide lines themselves.
TEST(CommandLineTest, TheWideSplitAgreesWithTheSystemsCommandLineToArgvW) {
    for (const SplitCase& c : kSplitCases) {
        const std::wstring line = Wide(c.line);
        EXPECT_TRUE(SplitCommandLine(line) == SystemSplit(line)) << c.what;
    }
    for (const WideSplitCase& c : kWideSplitCases) {
        EXPECT_TRUE(SplitCommandLine(c.line) == SystemSplit(c.line)) << c.what;
    }
}

// Under Wine's ANSI code page, Windows-1252: what it holds comes through byte for byte;
// the first argument it cannot hold is refused by its position, shown with "?" where
// the code page lacks a character.
TEST(CommandLineTest, ArgumentsReachTheAnsiCodePageExactlyOrAreRefused) {
    // The expected bytes and the number in the messages are those of code page 1252. Under another
    // one the same arguments could convert differently without anything being wrong.
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
    }
    // The euro sign, U+20AC, is the byte \x80 in Windows-1252, so this passes only with a real
    // conversion and not by cutting each character to its low byte. The empty third argument must
    // stay in the list: as a file name it stands for a standard stream.
    EXPECT_EQ(ArgumentsInAnsiCodePage({L"/save", L"Gr\u00FC\u00DFe \u20AC.twr", L""}),
              (Arguments{"/save",
                         "Gr\xFC\xDF"
                         "e \x80.twr",
                         ""}));
    // Positions count from 1 without the program. In the last row arguments 4 and 5 both hold a
    // character the code page lacks, and only argument 4 is named; its \xC4 survives while the
    // Greek letter becomes "?".
    const struct {
        WideArguments arguments;
        std::string message;
    } refused[] = {
        {{L"/save", L"\u0141ukasz.twr"},
         "Argument 2 enth\xE4lt Zeichen, die die Codepage 1252 nicht kennt: \"?ukasz.twr\" "
         "(hier mit Ersatzzeichen)."},
        {{L"/save", L"x\uFF02 /type \uFF02Liste"},
         "Argument 2 enth\xE4lt Zeichen, die die Codepage 1252 nicht kennt: \"x? /type ?Liste\" "
         "(hier mit Ersatzzeichen)."},
        {{L"/type", L"Liste", L"/load", L"\u00C4\u0394.twr", L"\u0394"},
         "Argument 4 enth\xE4lt Zeichen, die die Codepage 1252 nicht kennt: \"\xC4?.twr\" "
         "(hier mit Ersatzzeichen)."},
    };
    for (const auto& c : refused) {
        try {
            // The result is dropped because reaching the next line is already the failure. An
            // exception of another type is not caught here and fails the test through the
            // framework.
            ArgumentsInAnsiCodePage(c.arguments);
            ADD_FAILURE() << "not refused: " << c.message;
        } catch (const EUsageError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}
#endif

using Expected = std::variant<CommandLineRequest, std::string>;  // request or usage error

// The default parameters are what arguments without the matching switch must give: report type
// Table, not quiet, with backup. The request's other fields keep their own defaults; /type Alle,
// /log, /once and /create have tests of their own.
CommandLineRequest Request(CommandLineRequest::Action action, std::string fileName,
                           ReportType type = ReportType::Table, bool quiet = false,
                           bool backup = true) {
    CommandLineRequest request;
    request.action = action;
    request.fileName = std::move(fileName);
    request.type = type;
    request.quiet = quiet;
    request.backup = backup;
    return request;
}

constexpr auto kSave = CommandLineRequest::Action::Save;
constexpr auto kLoad = CommandLineRequest::Action::Load;
constexpr auto kUndo = CommandLineRequest::Action::Undo;
constexpr auto kCompare = CommandLineRequest::Action::Compare;
// Rows with a help switch expect an untouched request, so nothing read before that switch may
// remain: /save x /? must not come back with the file name x.
const CommandLineRequest kHelp{};

const std::string kNoAction = "Es fehlt /save, /load, /undo oder /compare.";
const std::string kNoBackupAlone = "/nobackup gilt nur f\xFCr /load und /undo.";
// Names the pair in a fixed order and spelling, whichever action was typed first: -load a -save b
// gives this text too. The literal is split because a hex escape takes in every hex digit that
// follows, and \xDF with the e of the next syllable would become one number.
const std::string kBothActions =
    "/save und /load schlie\xDF"
    "en einander aus.";

struct ParseCase {
    Arguments arguments;
    // A plain string literal in a row becomes the usage error and a Request(...) becomes the
    // request, so a row's form decides which branch of the test it runs through.
    Expected expected;
};

// The rows also fix which rule wins. Help beats any mistake, as in /bogus -h. A known switch is
// never taken as a value, so /save /q lacks its file name, while -x.twr or /tmp/x.twr behind an
// action is a name. In /compare /undo the missing name is reported before the two actions clash.
// Messages about a missing value or a doubled switch repeat the spelling that was typed, such as
// -Load.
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
     "Unbekannter Report-Typ \"Foo\": erlaubt sind Tabelle, Liste, Einzel-Comic und Alle "
     "(oder Table, List, Comic, All)."},
    {{"/save", "a", "/type", ""},
     "Unbekannter Report-Typ \"\": erlaubt sind Tabelle, Liste, Einzel-Comic und Alle "
     "(oder Table, List, Comic, All)."},
    {{"/save", "a", "/type", "Einzel Comic"},
     "Unbekannter Report-Typ \"Einzel Comic\": erlaubt sind Tabelle, Liste, Einzel-Comic "
     "und Alle (oder Table, List, Comic, All)."},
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

std::string Shown(const Arguments& arguments) {
    std::string shown;
    for (const std::string& argument : arguments) {
        // The brackets make empty arguments and blanks visible: /save followed by an empty name
        // shows as [/save] [], which plain joining would hide.
        shown += "[" + argument + "] ";
    }
    return shown;
}

TEST(CommandLineTest, ArgumentsGiveTheRequestOrNameTheirProblem) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(Shown(c.arguments));
        // get_if gives null when the row holds a string, and that sends the row to the branch that
        // expects a usage error.
        if (const auto* expected = std::get_if<CommandLineRequest>(&c.expected)) {
            // Caught within the loop so that a request refused by mistake shows its message and
            // the remaining rows still run. Uncaught, it would end the test at the first such row.
            try {
                const CommandLineRequest request = ParseArguments(c.arguments);
                EXPECT_EQ(request.action, expected->action);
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
                ADD_FAILURE() << "no usage error";
            } catch (const EUsageError& e) {
                // std::get cannot throw here: the variant has two alternatives and get_if has just
                // ruled out the other one.
                EXPECT_EQ(e.Message(), std::get<std::string>(c.expected));
            }
        }
    }
}

// A save and a load tell their lines; a load that changed nothing says so instead; an
// undo and a comparison tell the changes.
TEST(CommandLineTest, SuccessLineNamesTypeFileAndLinesOrChanges) {
    const struct {
        CommandLineRequest request;
        // Counts for a save and a load. The undo and comparison rows pass 0, because their message
        // speaks of changes only.
        std::size_t lines;
        // For a load this decides the wording but is not shown: 38 lines with 1 change reads "38
        // Zeilen", and 38 lines with 0 changes reads "keine \xC4nderung". A save passes 0 and
        // still tells its lines.
        std::size_t changes;
        std::string line;
    } cases[] = {
        {Request(kSave, "C:\\a b.twr"), 38, 0,
         "Gespeichert: Report-Typ Tabelle -> \"C:\\a b.twr\", 38 Zeilen."},
        {Request(kSave, "", ReportType::Comic), 38, 0,
         "Gespeichert: Report-Typ Einzel-Comic -> Standardausgabe, 38 Zeilen."},
        {Request(kLoad,
                 "B\xFC"
                 "cher.twr",
                 ReportType::List),
         1, 6,
         "Geladen: \"B\xFC"
         "cher.twr\" -> Report-Typ Liste, 1 Zeile."},
        {Request(kLoad, "x.twr"), 38, 1, "Geladen: \"x.twr\" -> Report-Typ Tabelle, 38 Zeilen."},
        {Request(kLoad, ""), 0, 0,
         "Geladen: Standardeingabe -> Report-Typ Tabelle, keine \xC4nderung."},
        {Request(kLoad, "x.twr"), 38, 0,
         "Geladen: \"x.twr\" -> Report-Typ Tabelle, keine \xC4nderung."},
        {Request(kUndo, "C:\\S\\Liste_000003_2024-05-01_09-05-07.twu", ReportType::List), 0, 12,
         "Zur\xFC"
         "ckgeholt: \"C:\\S\\Liste_000003_2024-05-01_09-05-07.twu\" -> Report-Typ Liste, "
         "12 \xC4nderungen."},
        {Request(kUndo, "C:\\S\\Liste_000003_2024-05-01_09-05-07.twu", ReportType::List), 0, 0,
         "Zur\xFC"
         "ckgeholt: \"C:\\S\\Liste_000003_2024-05-01_09-05-07.twu\" -> Report-Typ Liste, "
         "keine \xC4nderung."},
        {Request(kCompare, "a.twr"), 0, 0,
         "Verglichen: \"a.twr\" -> Report-Typ Tabelle, keine \xC4nderung."},
        {Request(kCompare, ""), 0, 1,
         "Verglichen: Standardeingabe -> Report-Typ Tabelle, 1 \xC4nderung."},
        {Request(kCompare, "a.twr"), 0, 3,
         "Verglichen: \"a.twr\" -> Report-Typ Tabelle, 3 \xC4nderungen."},
    };
    for (const auto& c : cases) {
        // The file name is taken from the request as it stands. Parsing leaves it empty for /undo,
        // while the undo rows here carry the record's path, which the message then shows. An empty
        // name reads as standard output for a save and as standard input for a load or a
        // comparison.
        EXPECT_EQ(SuccessMessage(c.request, c.lines, c.changes), c.line);
    }
}

// Arguments that must be refused, with the message that names their problem.
struct RefusedCase {
    Arguments arguments;
    std::string message;
};

// Taking the array by reference lets the compiler deduce N, so tables of different length can be
// passed without a count and the loop covers all of their rows.
template <std::size_t N>
void ExpectRefused(const RefusedCase (&cases)[N]) {
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(Shown(c.arguments));
        // Each row has its own try block, so one row that is accepted or gives the wrong text does
        // not keep the later ones from being checked.
        try {
            ParseArguments(c.arguments);
            ADD_FAILURE() << "no usage error";
        } catch (const EUsageError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

// /type Alle and /log: what they give, and every way they go wrong.
TEST(CommandLineTest, AllTypesAndLogAreReadOrRefused) {
    const struct {
        Arguments arguments;
        bool allTypes;
        std::string fileName;
        // Empty means that no /log was given. It cannot be confused with an empty name that was
        // typed, since /log "" is refused below.
        std::string logFile;
    } accepted[] = {
        {{"/save", "C:\\Vorlagen", "/type", "Alle"}, true, "C:\\Vorlagen", ""},
        {{"/load", "v", "-TYPE", "ALL"}, true, "v", ""},
        {{"/compare", "\\\\server\\v", "/type", "alle", "/q"}, true, "\\\\server\\v", ""},
        {{"/load", "a", "/log", "\\\\server\\log\\tw.txt"}, false, "a", "\\\\server\\log\\tw.txt"},
        {{"-LOG", "-x.txt", "/undo"}, false, "", "-x.txt"},  // a name, not a switch of ours
        {{"/log", "p.txt", "/compare", "v", "/type", "Alle"}, true, "v", "p.txt"},
    };
    for (const auto& c : accepted) {
        // No try block is needed for accepted rows: a usage error leaves the test body as an
        // exception, which the framework reports as a failure.
        const CommandLineRequest request = ParseArguments(c.arguments);
        EXPECT_EQ(request.allTypes, c.allTypes);
        EXPECT_EQ(request.fileName, c.fileName);
        EXPECT_EQ(request.logFile, c.logFile);
    }
    // An empty name, which stands for a standard stream with a single report type, is refused with
    // /type Alle, in either order of the switches. "Allem" shows that the type must match as a
    // whole word, not by its beginning. A /log without a value and one with an empty value have
    // different messages.
    const RefusedCase refused[] = {
        {{"/undo", "/type", "Alle"},
         "/undo gilt nur f\xFCr einen Report-Typ, nicht f\xFCr /type Alle."},
        {{"/save", "", "/type", "Alle"}, "Mit /type Alle steht nach /save ein Ordner, nicht \"\"."},
        {{"/type", "all", "/load", ""}, "Mit /type Alle steht nach /load ein Ordner, nicht \"\"."},
        {{"/compare", "", "/type", "Alle"},
         "Mit /type Alle steht nach /compare ein Ordner, nicht \"\"."},
        {{"/save", "a", "/type", "Allem"},
         "Unbekannter Report-Typ \"Allem\": erlaubt sind Tabelle, Liste, Einzel-Comic und Alle "
         "(oder Table, List, Comic, All)."},
        {{"/save", "a", "/log"}, "Nach /log fehlt der Dateiname des Protokolls."},
        {{"/save", "a", "/log", "/q"}, "Nach /log fehlt der Dateiname des Protokolls."},
        {{"/save", "a", "/log", ""}, "Nach /log steht \"\" statt eines Dateinamens."},
        {{"/save", "a", "/log", "x", "/LOG", "y"}, "Der Schalter /LOG steht doppelt."},
    };
    ExpectRefused(refused);
}

// /once and /create: with what they go, and with what not.
TEST(CommandLineTest, OnceAndCreateAreReadOrRefused) {
    // /once goes with /load alone, /create with /load and /compare. Both are false unless given,
    // may stand before the action and are read in any case.
    const struct {
        Arguments arguments;
        bool once;
        bool create;
    } accepted[] = {
        {{"/load", "a", "/once"}, true, false},
        {{"/ONCE", "/Create", "/load", "a"}, true, true},
        {{"/compare", "a", "-create"}, false, true},
        {{"/load", "v", "/type", "Alle", "/once", "/create"}, true, true},
        {{"/load", "a"}, false, false},
    };
    for (const auto& c : accepted) {
        const CommandLineRequest request = ParseArguments(c.arguments);
        EXPECT_EQ(request.once, c.once) << Shown(c.arguments);
        EXPECT_EQ(request.create, c.create) << Shown(c.arguments);
    }
    // In /load /once the switch is not taken as the file name, so the missing name is reported and
    // not a problem with /once. An explicit empty name gets the message of /once instead, because
    // it stands for standard input and not for a file.
    const RefusedCase refused[] = {
        {{"/compare", "a", "/once"}, "/once gilt nur f\xFCr /load."},
        {{"/save", "a", "/once"}, "/once gilt nur f\xFCr /load."},
        {{"/undo", "/once"}, "/once gilt nur f\xFCr /load."},
        {{"/load", "", "/once"}, "/once braucht eine Datei, nicht \"\"."},
        {{"/save", "a", "/create"}, "/create gilt nur f\xFCr /load und /compare."},
        {{"/undo", "/create"}, "/create gilt nur f\xFCr /load und /compare."},
        {{"/load", "a", "/once", "/once"}, "Der Schalter /once steht doppelt."},
        {{"/load", "/once"}, "Nach /load fehlt der Dateiname."},
    };
    ExpectRefused(refused);
}

// A call with a mistake is logged too, where its /log can be read.
TEST(CommandLineTest, TheLogFileIsFoundInWrongArgumentsToo) {
    // ParseArguments would refuse these lists, so the log's name has to be found by a scan that
    // never throws. In /save /log p.txt the save lacks its name, yet p.txt is found. The result is
    // empty when /log comes last, when a switch follows it, or when the name stands before it.
    const struct {
        Arguments arguments;
        std::string logFile;
    } cases[] = {
        {{"/save", "/log", "p.txt"}, "p.txt"},
        {{"/bogus", "-Log", "C:\\p.txt", "/type", "Foo"}, "C:\\p.txt"},
        {{"/load", "a", "/log"}, ""},
        {{"/log", "/q"}, ""},
        {{"p.txt", "/log"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogFileNamed(c.arguments), c.logFile) << Shown(c.arguments);
    }
}

// Every line of the usage ends in CR LF, as the program's other texts do on Windows.
TEST(CommandLineTest, UsageLinesEndInCrLf) {
    const std::string_view usage = UsageText();
    // Fatal because size() - 2 is unsigned: for a shorter text it would wrap to a huge position
    // and substr would throw.
    ASSERT_GE(usage.size(), 2u);
    EXPECT_EQ(usage.substr(usage.size() - 2), "\r\n");
    // Visits each LF in turn. The search goes on at at + 1, since starting at the same position
    // would find the same LF forever.
    for (std::size_t at = usage.find('\n'); at != std::string_view::npos;
         at = usage.find('\n', at + 1)) {
        EXPECT_EQ(usage[at - 1], '\r') << "bare LF at " << at;
    }
}

}  // namespace
}  // namespace tw::app
