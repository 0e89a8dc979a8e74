// The program started with arguments, as a script starts it: a save and a load of
// every report type give what the window's buttons give; every failure reaches
// standard error with the error box's text and exit code 1; every usage error exit
// code 2 and its message; standard output carries only the file's lines. No top-level
// window of the process may exist at any point of any run.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "child_program.h"
#include "command_line.h"
#include "line_helpers.h"
#include "registry_store.h"
#include "scoped_environment.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw::app::test {
namespace {

using tw::test::kSettings;
using tw::test::Line;
using tw::test::RawValue;
using tw::test::TempFolder;
using tw::test::TestRegistry;

constexpr std::string_view kCrLf = "\r\n";

// The whole file, through the ANSI function: names may hold umlauts.
std::string ReadAnsiFile(const std::string& name) {
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot read " << name << ": " << GetLastError();
        return {};
    }
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    return bytes;
}

void ExpectNoWindow(const CommandLineRun& run) {
    std::string names;
    for (const std::string& name : run.windowsSeen) {
        names += name + " ";
    }
    EXPECT_TRUE(run.windowsSeen.empty()) << "top-level windows of the program: " << names;
}

// Every key and value of the host's settings tree, by path.
using Snapshot = std::map<std::string, std::optional<RawValue>>;  // a key alone: nullopt

void AddToSnapshot(TestRegistry& registry, const std::string& key, Snapshot& snapshot) {
    snapshot[key] = std::nullopt;
    for (const std::string& name : registry.ValueNames(key)) {
        snapshot[key + "|" + name] = registry.GetRaw(key, name);
    }
    for (const std::string& subkey : registry.SubkeyNames(key)) {
        AddToSnapshot(registry, key + "\\" + subkey, snapshot);
    }
}

Snapshot TakeSnapshot(TestRegistry& registry) {
    Snapshot snapshot;
    if (registry.KeyExists("Software\\VB and VBA Program Settings")) {
        AddToSnapshot(registry, "Software\\VB and VBA Program Settings", snapshot);
    }
    return snapshot;
}

// A file to load: umlauts, a key further down, an empty line, a line of three fields.
const std::string kLoadInput =
    Line({"0", "K\xFCnstler", "1", "1", "K\xFCnstler \"Stift\"", "15", "Arial", "8"}) +
    Line({"1", "Gruppe\\Titel", "0", "0", "Titel", "30", "Times New Roman", "10"}) + "\r\n" +
    Line({"3", "Band", "1"}) +
    Line({"37",
          "Gr\xF6\xDF"
          "e",
          "0", "", "", "", "", ""});
constexpr std::size_t kLoadInputLines = 5;

struct TypeRow {
    int option;                 // RadioGroup1's index
    const char* typeArguments;  // what the command line says for it
    const char* optionName;     // as the success line names it
};

// The window's and the registry's names, in any case, and no /type at all.
const TypeRow kTypeRows[] = {
    {0, "", "Tabelle"},
    {0, "/type Tabelle", "Tabelle"},
    {1, "-TYPE list", "Liste"},
    {2, "/type \"Einzel-Comic\"", "Einzel-Comic"},
    {2, "/Type comic", "Einzel-Comic"},
};

// Against the window's own buttons, clicked in this test's process on the same
// registry.
class CommandLineAgainstButtonsTest : public FormTest {
  protected:
    void Click(HWND button) {
        DialogWatcher watcher(form_->Handle(), [this](HWND box) {
            boxes_.push_back(ReadMessageBox(box).text);
            PressDialogButton(box, IDOK);
        });
        SendMessageA(button, BM_CLICK, 0, 0);
        PumpUntilActive();
    }
    void ButtonRun(HWND button, const std::string& file, int option) {
        form_->Edit1.SetText(file);
        SendMessageA(form_->RadioGroup1.Items[static_cast<size_t>(option)], BM_CLICK, 0, 0);
        ProcessPending();
        Click(button);
    }
    // A registry of no settings but the report type's properties key, which the host
    // creates and a load needs.
    void FreshRegistryFor(int option) {
        registry_.emplace();
        const char* types[] = {"Table", "List", "Comic"};
        registry_->CreateKey(kSettings + types[option] + "\\Properties");
    }

    std::optional<TestRegistry> registry_{std::in_place};
    TempFolder folder_;
    std::vector<std::string> boxes_;
};

TEST_F(CommandLineAgainstButtonsTest, SaveAndLoadOfEveryTypeGiveWhatTheButtonsGive) {
    const std::string input = folder_ / "eingabe.twr";
    tw::test::WriteFileBytes(input, kLoadInput);
    for (const TypeRow& row : kTypeRows) {
        SCOPED_TRACE(row.typeArguments);
        const std::string typeArguments =
            std::string(row.typeArguments).empty() ? "" : std::string(" ") + row.typeArguments;

        // Save: the host's table layout; the other types read empty keys and so write
        // their own defaults.
        registry_.emplace();
        tw::test::StoreTableLayout(*registry_);
        const std::string byButton = folder_ / "knopf.twr";
        ButtonRun(form_->BitBtn2.Handle, byButton, row.option);
        const std::string byCommand = folder_ /
                                      "B\xFC"
                                      "cher Liste.twr";
        // A type not set up here saves its defaults, and says so as the window does, also
        // under /q; the exit code stays 0.
        const std::string defaultsOnly = std::string(row.optionName) == "Tabelle"
                                             ? ""
                                             : "Nur Standardwerte gespeichert: Report-Typ " +
                                                   std::string(row.optionName) +
                                                   " ist hier nicht eingerichtet.\r\n";
        CommandLineRun run = RunCommandLine({"/save " + Quoted(byCommand) + typeArguments});
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.error, defaultsOnly + "Gespeichert: Report-Typ " +
                                 std::string(row.optionName) + " -> " + Quoted(byCommand) +
                                 ", 38 Zeilen.\r\n");
        ExpectNoWindow(run);
        const std::string saved = tw::test::ReadFileBytes(byButton);
        EXPECT_EQ(tw::test::Lines(saved).size(), 38u);
        EXPECT_EQ(ReadAnsiFile(byCommand), saved);

        // The same to standard output: the lines and nothing else; /q silences the
        // success line.
        run = RunCommandLine({"/save \"\"" + typeArguments});
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.output, saved);
        EXPECT_EQ(run.error, defaultsOnly + "Gespeichert: Report-Typ " +
                                 std::string(row.optionName) +
                                 " -> Standardausgabe, 38 Zeilen.\r\n");
        ExpectNoWindow(run);
        run = RunCommandLine({"-q /save \"\"" + typeArguments});
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.output, saved);
        EXPECT_EQ(run.error, defaultsOnly);

        // Load: the registry after the button's load and after the command line's.
        FreshRegistryFor(row.option);
        ButtonRun(form_->BitBtn1.Handle, input, row.option);
        const Snapshot loadedByButton = TakeSnapshot(*registry_);
        FreshRegistryFor(row.option);
        run = RunCommandLine({"/load " + Quoted(input) + typeArguments});
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.error, "Geladen: " + Quoted(input) + " -> Report-Typ " +
                                 std::string(row.optionName) + ", " +
                                 std::to_string(kLoadInputLines) + " Zeilen.\r\n");
        ExpectNoWindow(run);
        EXPECT_GT(loadedByButton.size(), kLoadInputLines);
        EXPECT_EQ(TakeSnapshot(*registry_), loadedByButton);
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

class CommandLineProgramTest : public ::testing::Test {
  protected:
    std::optional<TestRegistry> registry_{std::in_place};
    TempFolder folder_;
};

// Standard input held open for a while: the watch runs the whole time the program
// waits and loads, and sees no window.
TEST_F(CommandLineProgramTest, LoadFromStandardInputShowsNoWindowThroughout) {
    registry_->CreateKey(kSettings + "Comic\\Properties");
    CommandLineStart start{"/load \"\" /type Einzel-Comic", kLoadInput};
    start.inputDelay = std::chrono::milliseconds(1500);
    const CommandLineRun run = RunCommandLine(start);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error, "Geladen: Standardeingabe -> Report-Typ Einzel-Comic, " +
                             std::to_string(kLoadInputLines) + " Zeilen.\r\n");
    ExpectNoWindow(run);
    EXPECT_EQ(registry_->GetString(kSettings + "Comic\\Properties", "37"),
              "Gr\xF6\xDF"
              "e-0");
}

// The watch itself: started without arguments, the program's windows are seen.
TEST_F(CommandLineProgramTest, TheWatchSeesTheWindowOfAProgramStartedWithoutArguments) {
    ChildProgram program("", StandardHandles{});
    const HWND form = program.Form();
    ASSERT_NE(form, nullptr);
    PostMessageA(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WatchUntilExit(std::chrono::seconds(10)), 0u);
    // Wine adds a hidden "IME" window for each thread that makes windows; the watch
    // sees that too.
    const std::vector<std::string>& seen = program.WindowsSeen();
    for (const char* windowClass : {"TApplication", "TForm1"}) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), windowClass), seen.end()) << windowClass;
    }
}

// A file that another program holds open without sharing it, for as long as this lives.
class HeldFile {
  public:
    explicit HeldFile(const std::string& name)
        : handle_(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << name;
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }

  private:
    HANDLE handle_;
};

TEST_F(CommandLineProgramTest, EveryFailureReachesStandardErrorAsTheErrorBoxShowsIt) {
    const std::string file = folder_ / "layout.twr";
    const std::string missingFolder = folder_ / "fehlt\\layout.twr";
    const std::string tableProperties = kSettings + "Table\\Properties";
    const std::string oneLine = Line({"0", "Titel", "1", "1", "Titel", "30", "Arial", "8"});
    struct Case {
        const char* what;
        std::string arguments;
        std::function<void()> prepare;
        std::string message;  // as the error box shows it
        std::optional<std::string> input = std::string();
        bool output = true;
    };
    const Case cases[] = {
        {"load: the file is missing", "/load " + Quoted(file), [] {}, "Datei nicht gefunden."},
        {"load: a folder on the path is missing", "/load " + Quoted(missingFolder), [] {},
         "Ung\xFCltiger Dateiname."},
        {"save: a folder on the path is missing", "/save " + Quoted(missingFolder), [] {},
         "Ung\xFCltiger Dateiname."},
        {"save: the name names a folder", "/save " + Quoted(folder_.Path().string()), [] {},
         "Dateizugriff verweigert."},
        {"load: the name names a folder", "/load " + Quoted(folder_.Path().string()), [] {},
         "Dateizugriff verweigert."},
        {"save: a name the system refuses", "/save " + Quoted(folder_ / "a<b.twr"), [] {},
         "E/A-Fehler 123."},
        {"save: a value of the wrong type", "/save " + Quoted(file),
         [&] {
             registry_->SetString(tableProperties, "0", "Titel-1");
             registry_->SetRaw(kSettings + "Table\\Titel", "Bold", kRegDword, std::string(4, '\1'));
         },
         "Ung\xFCltiger Datentyp f\xFCr 'Bold'"},
        {"load: no properties key", "/load " + Quoted(file),
         [&] { tw::test::WriteFileBytes(file, oneLine); }, "Konnte Daten f\xFCr '0' nicht setzen."},
        {"load: an entry key that cannot be created", "/load " + Quoted(file),
         [&] {
             registry_->CreateKey(tableProperties);
             tw::test::WriteFileBytes(
                 file, Line({"0", std::string(300, 'K'), "1", "1", "K", "4", "Arial", "8"}));
         },
         "Konnte Daten f\xFCr 'Bold' nicht setzen."},
        {"load: no standard input", "/load \"\"", [&] { registry_->CreateKey(tableProperties); },
         "E/A-Fehler 6.", std::nullopt},
        {"save: no standard output", "/save \"\"", [] {}, "E/A-Fehler 105.", std::string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        registry_.emplace();  // no settings at all
        c.prepare();
        const CommandLineRun run = RunCommandLine({c.arguments, c.input, {}, c.output});
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.error, c.message + std::string(kCrLf));
        ExpectNoWindow(run);
    }

    // Held open by another program: both opens report the sharing violation.
    tw::test::WriteFileBytes(file, oneLine);
    const HeldFile held(file);
    for (const char* action : {"/save ", "/load "}) {
        SCOPED_TRACE(action);
        const CommandLineRun run = RunCommandLine({action + Quoted(file)});
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_EQ(run.error, "E/A-Fehler 32.\r\n");
        ExpectNoWindow(run);
    }
}

// A file that is no layout file of this program (a letter, an undo record picked by
// mistake): /load and /compare refuse it alike, naming it, with exit code 1; nothing is
// written and no record kept. One entry line among the junk, and it loads as before.
TEST_F(CommandLineProgramTest, AFileThatIsNoLayoutFileIsRefusedByLoadAndCompare) {
    const std::string tableProperties = kSettings + "Table\\Properties";
    registry_->CreateKey(tableProperties);
    const std::string file = folder_ / "Hallo.txt";
    tw::test::WriteFileBytes(file, "Hallo Welt\r\n");
    const TempFolder appData;
    const ScopedEnvironmentVariable environment("APPDATA", appData.Path().string());
    for (const char* action : {"/load ", "/compare "}) {
        SCOPED_TRACE(action);
        const CommandLineRun run = RunCommandLine({action + Quoted(file)});
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.error, Quoted(file) + " ist keine Layout-Datei dieses Programms.\r\n");
        ExpectNoWindow(run);
    }
    EXPECT_TRUE(registry_->ValueNames(tableProperties).empty());
    EXPECT_FALSE(std::filesystem::exists(appData.Path() / "TW-ReportDef-Saver"));

    tw::test::WriteFileBytes(
        file, "Hallo Welt\r\n" + Line({"3", "Band", "0", "0", "Bd.", "4", "Arial", "8"}));
    const CommandLineRun run = RunCommandLine({"/load " + Quoted(file)});
    EXPECT_EQ(run.exitCode, 0u) << run.error;
    EXPECT_EQ(registry_->GetString(tableProperties, "3"), "Band-0");
    EXPECT_EQ(registry_->GetString(tableProperties, ""), "-");  // the junk line's, as before
}

// Started as Explorer starts it for a folder or two files dropped onto its icon, with no
// standard handles and no console: the usage error, which nobody could read on standard
// error, shows in a box, and the exit code stays 2. (With standard error redirected, as
// above, no box.)
TEST_F(CommandLineProgramTest, AWrongStartWithoutStandardErrorShowsItsUsageErrorInABox) {
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) ||
        GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode)) {
        GTEST_SKIP() << "this process has a console, which the program would write to";
    }
    const std::string first = folder_ / "a.twr";
    const std::string second = folder_ / "b.twr";
    tw::test::WriteFileBytes(first, "");
    tw::test::WriteFileBytes(second, "");
    const std::string folder = folder_.Path().string();
    const struct {
        std::string arguments;
        std::string text;
    } cases[] = {
        {Quoted(folder), "Unerwartetes Argument " + Quoted(folder) + "."},
        {Quoted(first) + " " + Quoted(second), "Unerwartetes Argument " + Quoted(first) + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        ChildProgram program(c.arguments, StandardHandles{});
        const HWND box = program.Window("#32770", "TW-ReportDef-Saver");
        ASSERT_NE(box, nullptr) << "no box";
        EXPECT_TRUE(Answers(box)) << "the box waits for no input";
        EXPECT_EQ(ReadMessageBox(box).text, c.text);
        PressDialogButton(box, IDOK);
        EXPECT_EQ(program.WatchUntilExit(std::chrono::seconds(10)), 2u);
    }
}

// Each usage error: exit code 2, its message, then the usage, all on standard error;
// nothing saved or loaded.
TEST_F(CommandLineProgramTest, EveryUsageErrorGivesExitCode2AndNamesTheProblem) {
    const std::string file = folder_ / "layout.twr";
    tw::test::WriteFileBytes(file, Line({"0", "Titel", "1", "1", "Titel", "30", "Arial", "8"}));
    registry_->CreateKey(kSettings + "Table\\Properties");
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"/type Liste", "Es fehlt /save, /load, /undo oder /compare."},
        {"/compare", "Nach /compare fehlt der Dateiname."},
        {"/undo " + Quoted(file), "Unerwartetes Argument " + Quoted(file) + "."},
        {"/compare " + Quoted(file) + " /nobackup", "/nobackup gilt nur f\xFCr /load und /undo."},
        {"/x", "Unbekannter Schalter \"/x\"."},
        {"--save " + Quoted(file), "Unbekannter Schalter \"--save\"."},
        // A name alone opens the window only where it is an existing file named by a full
        // path (program_file_start_test.cpp).
        {"layout.twr", "Unerwartetes Argument \"layout.twr\"."},
        {Quoted(folder_ / "fehlt.twr"),
         "Unerwartetes Argument " + Quoted(folder_ / "fehlt.twr") + "."},
        {Quoted(folder_.Path().string()),
         "Unerwartetes Argument " + Quoted(folder_.Path().string()) + "."},
        {"\"\"", "Unerwartetes Argument \"\"."},
        {"/load", "Nach /load fehlt der Dateiname."},
        {"/save /q", "Nach /save fehlt der Dateiname."},
        {"/load " + Quoted(file) + " /type", "Nach /type fehlt der Report-Typ."},
        {"/load " + Quoted(file) + " /type Tabellen",
         "Unbekannter Report-Typ \"Tabellen\": erlaubt sind Tabelle, Liste, Einzel-Comic und "
         "Alle (oder Table, List, Comic, All)."},
        {"/load " + Quoted(file) + " /save " + Quoted(file),
         "/save und /load schlie\xDF"
         "en einander aus."},
        {"/load " + Quoted(file) + " /q -Q", "Der Schalter -Q steht doppelt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandLineRun run = RunCommandLine({c.arguments});
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.error, c.message + "\r\n\r\n" + std::string(UsageText()));
        ExpectNoWindow(run);
    }
    EXPECT_TRUE(registry_->ValueNames(kSettings + "Table\\Properties").empty());
    EXPECT_EQ(tw::test::FolderEntries(folder_.Path()), std::vector<std::string>{"layout.twr"});
}

// Arguments as the caller wrote them (CreateProcessW): a character that the ANSI code
// page lacks never becomes a look-alike, neither a letter ("\u0141" as "L") nor a quote
// that would end the argument; the argument is refused by its position, shown with "?"
// for each such character, and nothing is saved.
TEST_F(CommandLineProgramTest, AnArgumentTheCodePageCannotHoldIsRefused) {
    tw::test::StoreTableLayout(*registry_);
    registry_->CreateKey(kSettings + "List\\Properties");
    const std::string folder = folder_ / "";
    const std::wstring wideFolder = WideFromAnsi(folder);
    const struct {
        const char* what;
        std::wstring arguments;
        std::string message;
    } cases[] = {
        {"fullwidth quotes inside one argument",
         L"/save \"" + wideFolder + L"x\uFF02 /type \uFF02Liste\"",
         "Argument 2 enth\xE4lt Zeichen, die die Codepage 1252 nicht kennt: \"" + folder +
             "x? /type ?Liste\" (hier mit Ersatzzeichen)."},
        {"a letter outside the code page", L"/save " + wideFolder + L"\u0141ukasz.twr /q",
         "Argument 2 enth\xE4lt Zeichen, die die Codepage 1252 nicht kennt: \"" + folder +
             "?ukasz.twr\" (hier mit Ersatzzeichen)."},
        {"a report type with a look-alike", L"/save " + wideFolder + L"x /type \u0141iste",
         "Argument 4 enth\xE4lt Zeichen, die die Codepage 1252 nicht kennt: \"?iste\" (hier mit "
         "Ersatzzeichen)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandLineStart start;
        start.wideArguments = c.arguments;
        const CommandLineRun run = RunCommandLine(start);
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.error, c.message + "\r\n\r\n" + std::string(UsageText()));
        ExpectNoWindow(run);
        EXPECT_EQ(tw::test::FolderEntries(folder_.Path()), std::vector<std::string>{});
    }
}

// What the ANSI code page holds comes through as before, written in UTF-16 too; and the
// program's own path is never converted: started from a folder whose name the code
// page cannot hold, it runs.
TEST_F(CommandLineProgramTest, NamesTheCodePageHoldsWorkFromAnyFolder) {
    tw::test::StoreTableLayout(*registry_);
    registry_->CreateKey(kSettings + "List\\Properties");
    const std::string file = (folder_ / "") +  // the helper's names are ASCII
                             "Gr\xFC\xDF"
                             "e.twr";
    CommandLineStart start;
    start.wideArguments = L"/save \"" + WideFromAnsi(folder_ / "") + L"Gr\u00FC\u00DFe.twr\"";
    CommandLineRun run = RunCommandLine(start);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.error, "Gespeichert: Report-Typ Tabelle -> " + Quoted(file) + ", 38 Zeilen.\r\n");
    ExpectNoWindow(run);
    EXPECT_TRUE(std::filesystem::exists(folder_.Path() / L"Gr\u00FC\u00DFe.twr"));
    const std::string saved = ReadAnsiFile(file);
    EXPECT_EQ(tw::test::Lines(saved).size(), 38u);

    const std::filesystem::path downloads = folder_.Path() / L"\u0141ukasz" / L"Downloads";
    std::filesystem::create_directories(downloads);
    const std::filesystem::path program = downloads / L"TW-ReportDef-Saver.exe";
    std::filesystem::copy_file(WideFromAnsi(kProgramPath), program);
    start.program = program.wstring();
    start.wideArguments = L"/load \"" + WideFromAnsi(file) + L"\" /type Liste";
    run = RunCommandLine(start);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.error, "Geladen: " + Quoted(file) + " -> Report-Typ Liste, 38 Zeilen.\r\n");
    ExpectNoWindow(run);
    start.wideArguments = L"/save \"\"";
    run = RunCommandLine(start);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, saved);
}

TEST_F(CommandLineProgramTest, HelpPrintsTheUsageOnStandardOutput) {
    for (const char* arguments : {"/?", "-h", "--help", "/save x.twr /?"}) {
        SCOPED_TRACE(arguments);
        const CommandLineRun run = RunCommandLine({arguments});
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.output, UsageText());
        EXPECT_EQ(run.error, "");
        ExpectNoWindow(run);
    }
}

}  // namespace
}  // namespace tw::app::test
