// The program's command line keeps an undo record of what each load changes: /load writes
// one (and writes nothing where it cannot), /nobackup goes without, /undo brings back
// exactly what the load changed, byte for byte as the registry keeps it, and a second
// /undo returns. A load that changes nothing writes nothing. Each test points LOCALAPPDATA
// at a scratch folder of its own, which the program inherits.
#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, which it needs.
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "child_program.h"
#include "exception.h"
#include "file_conditions.h"
#include "line_helpers.h"
#include "registry_store.h"
#include "report_transfer.h"
#include "scoped_environment.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"
#include "undo_records.h"

namespace tw::app::test {
namespace {

using tw::test::kSettings;
using tw::test::kTableKey;
using tw::test::kTableProperties;
using tw::test::Line;
using tw::test::ReadFileBytes;
using tw::test::TempFolder;
using tw::test::TestRegistry;

std::string RecordFolderBelow(const std::string& appData) {
    return appData + "\\TW-ReportDef-Saver\\Sicherungen";
}

// The records of the table report in `folder`, oldest first.
std::vector<std::string> TableRecords(const std::string& folder) {
    std::vector<std::string> records;
    if (std::filesystem::exists(folder)) {
        for (const std::string& name : tw::test::FolderEntries(folder)) {
            if (RecordNumber(name, ReportType::Table)) {
                records.push_back(name);
            }
        }
    }
    return records;
}

// The report type's keys and values read through the wide functions: every name and byte
// as the registry keeps them, whatever the ANSI code page holds.
using WideDump = std::map<std::wstring, std::map<std::wstring, std::pair<DWORD, std::string>>>;

void DumpWide(HKEY key, const std::wstring& path, WideDump& dump) {
    auto& values = dump[path];
    std::wstring name(32768, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD size = 0;
        if (RegEnumValueW(key, index, name.data(), &length, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS) {
            break;
        }
        std::string data(size, '\0');
        length = static_cast<DWORD>(name.size());
        RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr,
                      reinterpret_cast<BYTE*>(data.data()), &size);
        data.resize(size);
        values[std::wstring(name.data(), length)] = {type, data};
    }
    std::vector<std::wstring> children;
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        children.emplace_back(name.data(), length);
    }
    for (const std::wstring& child : children) {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(key, child.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS) {
            DumpWide(opened, path + L"\\" + child, dump);
            RegCloseKey(opened);
        }
    }
}

WideDump DumpTableWide() {
    WideDump dump;
    HKEY key = nullptr;
    const std::wstring table = WideFromAnsi(kTableKey.substr(0, kTableKey.size() - 1));
    if (RegOpenKeyExW(HKEY_CURRENT_USER, table.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DumpWide(key, L"", dump);
        RegCloseKey(key);
    }
    return dump;
}

// Stores a text through the wide functions, as another program would.
void SetWide(const std::string& keyPath, const std::wstring& name, const std::wstring& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, WideFromAnsi(keyPath).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

const std::string kTwoLines = Line({"0", "Neu", "1", "1", "Neu", "9", "Arial", "8"}) +
                              Line({"1", "Titel", "0", "0", "Titel", "5", "Arial", "10"});

class CommandLineUndoTest : public ::testing::Test {
  protected:
    CommandLineUndoTest() {
        tw::test::StoreTableLayout(registry_);
        tw::test::WriteFileBytes(file_, kTwoLines);
    }

    // What Speichern of the table report writes now.
    std::string Layout() {
        const std::string saved = folder_ / "gespeichert.twr";
        ReportTransfer(registry_.Store()).Save(saved, ReportType::Table);
        return ReadFileBytes(saved);
    }
    std::string RecordFolder() const { return RecordFolderBelow(appData_.Path().string()); }

    TestRegistry registry_;
    TempFolder folder_;
    TempFolder appData_;
    ScopedEnvironmentVariable environment_{"LOCALAPPDATA", appData_.Path().string()};
    std::string file_ = folder_ / "zwei.twr";
};

// After a load and its /undo, the report type's keys and values are as before, byte for
// byte through the wide functions: texts the code page lacks, values that are no text,
// attributes of an entry key that no slot names, the keys the load made.
TEST_F(CommandLineUndoTest, LoadAndUndoLeaveEveryNameAndByteAsBefore) {
    SetWide(kTableKey + "Titel", L"Caption", L"\u0141\u00F3d\u017A \u20AC");
    SetWide(kTableKey + "Titel", L"\u0141okal", L"bleibt");
    registry_.SetRaw(kTableKey + "Titel", "ColWidth", kRegDword, std::string("\x05\0\0\0", 4));
    registry_.SetString(kTableKey + "Ohne Platz", "Caption", "alt");
    const std::string file = folder_ / "drei.twr";
    tw::test::WriteFileBytes(
        file, kTwoLines + Line({"2", "Ohne Platz", "1", "1", "neu", "7", "Arial", "8"}) +
                  Line({"40", "Neu\\Unten", "1", "1", "x", "1", "Arial", "8"}));
    const WideDump before = DumpTableWide();

    CommandLineRun run = RunCommandLine({"/load " + Quoted(file) + " /q"});
    ASSERT_EQ(run.exitCode, 0u) << run.error;
    EXPECT_EQ(run.error, "");
    const std::vector<std::string> first = TableRecords(RecordFolder());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].starts_with("Tabelle_000001_")) << first[0];
    const WideDump loaded = DumpTableWide();
    ASSERT_NE(loaded, before);

    run = RunCommandLine({"/undo"});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(run.error.starts_with(
        "Zur\xFC"
        "ckgeholt: " +
        Quoted(RecordFolder() + "\\" + first[0]) + " -> Report-Typ Tabelle, "))
        << run.error;
    EXPECT_TRUE(DumpTableWide() == before) << "not as before the load";

    // The second undo takes the record that the first one kept of the loaded layout.
    run = RunCommandLine({"/undo /type Tabelle /q"});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.error, "");
    EXPECT_TRUE(DumpTableWide() == loaded) << "not as after the load";
    EXPECT_EQ(TableRecords(RecordFolder()).size(), 3u);
}

// A logon script loading the same file again: nothing to change, nothing written, no
// second record, and it says so.
TEST_F(CommandLineUndoTest, ALoadThatChangesNothingSaysSoAndKeepsNoRecord) {
    ASSERT_EQ(RunCommandLine({"/load " + Quoted(file_) + " /q"}).exitCode, 0u);
    const CommandLineRun run = RunCommandLine({"/load " + Quoted(file_)});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.error,
              "Geladen: " + Quoted(file_) + " -> Report-Typ Tabelle, keine \xC4nderung.\r\n");
    EXPECT_EQ(TableRecords(RecordFolder()).size(), 1u);
}

// No record can be written (the records' folder takes no new file): /load refuses and
// writes nothing, /nobackup loads.
TEST_F(CommandLineUndoTest, NoRecordNoLoadUnlessNobackupSaysSo) {
    const std::string folder = RecordFolder();
    std::filesystem::create_directories(folder);
    const tw::test::FolderWithoutNewFiles closed(folder);
    if (!closed.Active()) {
        GTEST_SKIP() << closed.WhyNot();
    }
    const tw::test::RegistryDump before = registry_.DumpAll();
    CommandLineRun run = RunCommandLine({"/load " + Quoted(file_)});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_TRUE(run.error.starts_with("Sicherung \"" + folder + "\\Tabelle_000001_")) << run.error;
    EXPECT_TRUE(run.error.ends_with(".twu\": " + EInOutError::MessageFor(5) +
                                    ". Nichts geladen; ohne Sicherung laden mit /nobackup.\r\n"))
        << run.error;
    EXPECT_EQ(tw::test::Differences(before, registry_.DumpAll()), std::vector<std::string>{});
    run = RunCommandLine({"/undo"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.error, "Keine Sicherung f\xFCr Report-Typ Tabelle.\r\n");

    run = RunCommandLine({"/load " + Quoted(file_) + " /nobackup"});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.error, "Geladen: " + Quoted(file_) + " -> Report-Typ Tabelle, 2 Zeilen.\r\n");
    EXPECT_EQ(registry_.GetString(kTableProperties, "0"), "Neu-1");
    EXPECT_EQ(tw::test::FolderEntries(folder), std::vector<std::string>{});
}

// An undo whose own record cannot be written changes nothing and says how to go on
// without one: with /undo, not with a load.
TEST_F(CommandLineUndoTest, AnUndoWithoutItsOwnRecordChangesNothingAndSaysHowToGoOn) {
    ASSERT_EQ(RunCommandLine({"/load " + Quoted(file_) + " /q"}).exitCode, 0u);
    const tw::test::RegistryDump before = registry_.DumpAll();
    const tw::test::FolderWithoutNewFiles noNewRecord(RecordFolder());
    if (!noNewRecord.Active()) {
        GTEST_SKIP() << noNewRecord.WhyNot();
    }
    const CommandLineRun run = RunCommandLine({"/undo"});
    EXPECT_EQ(run.exitCode, 1u);
    const std::string way =
        ". Nichts zur\xFC"
        "ckgenommen; ohne Sicherung zur\xFC"
        "cknehmen mit /undo /nobackup.\r\n";
    EXPECT_TRUE(run.error.ends_with(way)) << run.error;
    EXPECT_EQ(tw::test::Differences(before, registry_.DumpAll()), std::vector<std::string>{});
}

// A value that is no text no longer stops a load: it is overwritten, and /undo brings it
// back as it was.
TEST_F(CommandLineUndoTest, AValueThatIsNoTextIsReplacedAndComesBack) {
    registry_.SetRaw(kTableKey + "Titel", "Bold", kRegDword, std::string(4, '\1'));
    ASSERT_EQ(RunCommandLine({"/load " + Quoted(file_) + " /q"}).exitCode, 0u);
    EXPECT_EQ(registry_.GetString(kTableKey + "Titel", "Bold"), "0");
    ASSERT_EQ(RunCommandLine({"/undo /q"}).exitCode, 0u);
    EXPECT_EQ(registry_.GetRaw(kTableKey + "Titel", "Bold"),
              (tw::test::RawValue{kRegDword, std::string(4, '\1')}));
}

// A record that is not whole is refused, naming it; nothing is written.
TEST_F(CommandLineUndoTest, UndoRefusesARecordThatIsNotWhole) {
    ASSERT_EQ(RunCommandLine({"/load " + Quoted(file_) + " /q"}).exitCode, 0u);
    const std::string record = RecordFolder() + "\\" + TableRecords(RecordFolder()).at(0);
    const std::string bytes = ReadFileBytes(record);
    tw::test::WriteFileBytes(record, bytes.substr(0, bytes.size() - 12));
    const tw::test::RegistryDump loaded = registry_.DumpAll();
    CommandLineRun run = RunCommandLine({"/undo"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.error, "Sicherung " + Quoted(record) +
                             " ist besch\xE4"
                             "digt: Zeile " +
                             std::to_string(std::count(bytes.begin(), bytes.end() - 12, '\n') + 1) +
                             " ist keine g\xFCltige Zeile.\r\n");
    EXPECT_EQ(tw::test::Differences(loaded, registry_.DumpAll()), std::vector<std::string>{});
    run = RunCommandLine({"/undo /type Liste"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.error, "Keine Sicherung f\xFCr Report-Typ Liste.\r\n");
}

// Without LOCALAPPDATA the shell names the folder: shell32 is loaded then, at the first
// load. The local folder, never the roaming one, which may be shared with other computers.
TEST_F(CommandLineUndoTest, WithoutLocalAppDataTheShellsLocalFolderTakesTheRecords) {
    char local[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local),
              S_OK);
    const std::string folder = RecordFolderBelow(local);
    const std::vector<std::string> before = TableRecords(folder);

    const ScopedEnvironmentVariable noAppData("LOCALAPPDATA", std::nullopt);
    const CommandLineRun run = RunCommandLine({"/load " + Quoted(file_) + " /q"});

    ASSERT_EQ(run.exitCode, 0u) << run.error;
    EXPECT_EQ(TableRecords(folder).size(), before.size() + 1);
    EXPECT_EQ(TableRecords(RecordFolder()), std::vector<std::string>{});
}

// LOCALAPPDATA naming a folder whose name the code page lacks ("Łukasz"): its short form where
// the system gives one that the code page holds exactly, otherwise a refusal that writes
// nothing. Never a look-alike ("Lukasz"), which would be another folder.
TEST_F(CommandLineUndoTest, AnAppDataFolderTheCodePageLacksIsReachedExactlyOrRefused) {
    const std::filesystem::path lukasz = appData_.Path() / L"\u0141ukasz";
    std::filesystem::create_directories(lukasz);
    const std::wstring wide = lukasz.wstring();
    const std::optional<std::string> previous = [] {
        char value[MAX_PATH] = {};
        const DWORD length = GetEnvironmentVariableA("LOCALAPPDATA", value, MAX_PATH);
        return length == 0 ? std::nullopt : std::optional<std::string>(std::string(value, length));
    }();
    SetEnvironmentVariableW(L"LOCALAPPDATA", wide.c_str());
    const tw::test::RegistryDump before = registry_.DumpAll();
    const CommandLineRun run = RunCommandLine({"/load " + Quoted(file_) + " /q"});
    SetEnvironmentVariableA("LOCALAPPDATA", previous ? previous->c_str() : nullptr);

    // What the system offers in place of the name, and whether the code page holds it.
    wchar_t shortName[MAX_PATH] = {};
    const DWORD length = GetShortPathNameW(wide.c_str(), shortName, MAX_PATH);
    char ansi[MAX_PATH] = {};
    BOOL lacking = TRUE;
    if (length > 0) {
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, shortName, -1, ansi, MAX_PATH, nullptr,
                            &lacking);
    }
    std::cout << "the short form of the folder: " << (length > 0 ? ansi : "(none)")
              << (lacking ? ", which the code page lacks" : "") << "\n";
    if (length > 0 && !lacking) {
        EXPECT_EQ(run.exitCode, 0u) << run.error;
        std::size_t records = 0;
        for (const auto& entry :
             std::filesystem::directory_iterator(lukasz / L"TW-ReportDef-Saver" / L"Sicherungen")) {
            records += RecordNumber(entry.path().filename().string(), ReportType::Table) ? 1 : 0;
        }
        EXPECT_EQ(records, 1u);
    } else {
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_EQ(run.error,
                  "Ordner f\xFCr Sicherungen \"" + appData_.Path().string() +
                      "\\?ukasz\": Der Name enth\xE4lt Zeichen, die die Codepage 1252 "
                      "nicht kennt (hier mit Ersatzzeichen), und hat keine Kurzform "
                      "ohne sie. Nichts geladen; ohne Sicherung laden mit /nobackup.\r\n");
        EXPECT_EQ(tw::test::Differences(before, registry_.DumpAll()), std::vector<std::string>{});
    }
    EXPECT_FALSE(std::filesystem::exists(appData_.Path() / "Lukasz"));
}

}  // namespace
}  // namespace tw::app::test
