// Save and load through the window's buttons against the real registry of the test's
// Wine prefix, the error box of a failed click, and the sample files of examples/.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "process_start_win32.h"
#include "registry_store.h"
#include "scoped_environment.h"
#include "temp_folder.h"
#include "test_registry.h"
#include "undo_records.h"

namespace tw::app::test {
namespace {

using tw::test::FileExists;
using tw::test::ReadFileBytes;
using tw::test::TempFolder;
using tw::test::TestRegistry;
using tw::test::WriteFileBytes;

const std::string kSettings = "Software\\VB and VBA Program Settings\\Tarnwell\\2.0\\Settings\\";

// One entry line: the fields quoted and joined, then CR LF.
std::string Line(const std::vector<std::string>& fields) {
    std::string line = "\"";
    for (size_t i = 0; i < fields.size(); ++i) {
        line += (i == 0 ? "" : "\",\"") + fields[i];
    }
    return line + "\"\r\n";
}

// A path of the source tree as Wine shows it to the program.
std::string SourcePath(const std::string& relative) {
    std::string path = "Z:" TW_SOURCE_DIR "/" + relative;
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

class FormTransferTest : public FormTest {
  protected:
    // Clicks a button as the mouse would, the handler running before this returns; a
    // box that the click opens is read and closed with OK.
    void Click(HWND button) {
        DialogWatcher watcher(form_->Handle(), [this](HWND box) {
            boxes_.push_back(ReadMessageBox(box));
            PressDialogButton(box, IDOK);
        });
        SendMessageA(button, BM_CLICK, 0, 0);
        PumpUntilActive();
    }

    void Choose(int option) {
        SendMessageA(form_->RadioGroup1.Items[static_cast<size_t>(option)], BM_CLICK, 0, 0);
        ProcessPending();
    }

    TestRegistry registry_;
    TempFolder folder_;
    std::vector<MessageBoxSeen> boxes_;
};

TEST_F(FormTransferTest, SpeichernSavesTheChosenReportTypeToTheNamedFile) {
    registry_.SetString(kSettings + "List\\Properties", "0", "Titel-1");
    registry_.SetString(kSettings + "List\\Properties", "1", "Nummer-0");
    for (const auto& [name, text] : {std::pair{"Bold", "1"},
                                     {"Caption", "Titel \xE4\xF6\xFC"},
                                     {"ColWidth", "30"},
                                     {"Font", "Arial"},
                                     {"FontSize", "10"}}) {
        registry_.SetString(kSettings + "List\\Titel", name, text);
    }
    const std::string file = folder_ / "liste.twr";
    form_->Edit1.SetText(file);
    Choose(1);

    Click(form_->BitBtn2.Handle);

    std::string expected =
        Line({"0", "Titel", "1", "1", "Titel \xE4\xF6\xFC", "30", "Arial", "10"}) +
        Line({"1", "Nummer", "0", "0", "", "2", "Comic Sans MS", "10"});
    for (int slot = 2; slot < 38; ++slot) {
        expected += Line({std::to_string(slot), "", "", "0", "", "2", "Comic Sans MS", "10"});
    }
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(ReadFileBytes(file), expected);
}

TEST_F(FormTransferTest, LadenLoadsTheNamedFileIntoTheChosenReportType) {
    registry_.CreateKey(kSettings + "Table\\Properties");
    const std::string file = folder_ / "tabelle.twr";
    WriteFileBytes(file,
                   Line({"0", "Titel", "1", "1", "Titel", "30", "Arial", "10"}) +
                       Line({"5", "Verlag", "0", "0", "Verlag", "12", "Times New Roman", "8"}));
    form_->Edit1.SetText(file);

    Click(form_->BitBtn1.Handle);

    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(registry_.GetString(kSettings + "Table\\Properties", "0"), "Titel-1");
    EXPECT_EQ(registry_.GetString(kSettings + "Table\\Properties", "5"), "Verlag-0");
    EXPECT_EQ(registry_.GetString(kSettings + "Table\\Titel", "Caption"), "Titel");
    EXPECT_EQ(registry_.GetString(kSettings + "Table\\Titel", "ColWidth"), "30");
    EXPECT_EQ(registry_.GetString(kSettings + "Table\\Verlag", "Font"), "Times New Roman");
    EXPECT_EQ(registry_.GetString(kSettings + "Table\\Verlag", "FontSize"), "8");
}

// Laden keeps a record of what it changes, and asks nothing where it can (where it
// cannot: form_status_test.cpp).
TEST_F(FormTransferTest, LadenKeepsARecordOfWhatItChanges) {
    registry_.SetString(kSettings + "Table\\Properties", "0", "Titel-1");
    registry_.SetString(kSettings + "Table\\Titel", "Caption", "Titel \xE4\xF6\xFC");
    const std::string file = folder_ / "tabelle.twr";
    WriteFileBytes(file, Line({"0", "Verlag", "0", "0", "Verlag", "12", "Arial", "8"}));
    form_->Edit1.SetText(file);

    TempFolder appData;
    {
        const ScopedEnvironmentVariable environment("LOCALAPPDATA", appData.Path().string());
        Click(form_->BitBtn1.Handle);
    }
    const std::string records = appData / "TW-ReportDef-Saver\\Sicherungen";
    const std::vector<std::string> kept = tw::test::FolderEntries(records);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(RecordNumber(kept[0], ReportType::Table)) << kept[0];
    EXPECT_EQ(registry_.GetString(kSettings + "Table\\Properties", "0"), "Verlag-0");
    EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;
}

// A file that is no layout file of this program is refused in a box that names it;
// nothing is written and no record kept.
TEST_F(FormTransferTest, LadenRefusesAFileThatIsNoLayoutFile) {
    registry_.SetString(kSettings + "Table\\Properties", "0", "Titel-1");
    const tw::test::RegistryDump before = registry_.DumpAll();
    const std::string file = folder_ / "Hallo.txt";
    WriteFileBytes(file, "Hallo Welt");
    form_->Edit1.SetText(file);

    TempFolder appData;
    {
        const ScopedEnvironmentVariable environment("APPDATA", appData.Path().string());
        Click(form_->BitBtn1.Handle);
    }
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "\"" + file + "\" ist keine Layout-Datei dieses Programms.");
    EXPECT_TRUE(boxes_[0].errorIcon);
    EXPECT_EQ(tw::test::Differences(before, registry_.DumpAll()), std::vector<std::string>{});
    const std::string records = appData / "TW-ReportDef-Saver\\Sicherungen";
    EXPECT_TRUE(!std::filesystem::exists(records) || tw::test::FolderEntries(records).empty());
}

// The box: caption the application title, the message with its full stop rule, error
// icon, OK alone. Afterwards the window is usable and nothing in it has changed.
TEST_F(FormTransferTest, FailedClickShowsTheErrorBoxAndLeavesTheWindowAsItWas) {
    const std::string missing = folder_ / "fehlt.twr";
    form_->Edit1.SetText(missing);
    Choose(1);
    Click(form_->BitBtn1.Handle);

    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "TW-ReportDef-Saver");
    EXPECT_EQ(boxes_[0].text, "Datei nicht gefunden.");
    EXPECT_TRUE(boxes_[0].errorIcon);
    EXPECT_EQ(boxes_[0].buttons, std::vector<std::string>{"OK"});

    EXPECT_TRUE(IsWindowEnabled(form_->Handle()));
    EXPECT_EQ(GetActiveWindow(), form_->Handle());
    EXPECT_EQ(form_->Edit1.Text(), missing);
    EXPECT_EQ(form_->RadioGroup1.ItemIndex(), 1);
    EXPECT_EQ(GetCapture(), nullptr);

    // Usable: the next click works.
    Click(form_->BitBtn2.Handle);
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(FileExists(missing));
}

TEST_F(FormTransferTest, BoxTextGetsAFullStopOnlyAfterBytesAboveTheFullStop) {
    // A load into a report type without a properties key fails at the first slot.
    const std::string file = folder_ / "eine.twr";
    WriteFileBytes(file, Line({"0", "Titel", "1", "1", "Titel", "30", "Arial", "10"}));
    form_->Edit1.SetText(file);
    Click(form_->BitBtn1.Handle);

    // A save meeting a number where text belongs stops with the value's name in quotes.
    registry_.SetString(kSettings + "Table\\Properties", "0", "Titel-1");
    registry_.SetRaw(kSettings + "Table\\Titel", "Bold", kRegDword, std::string(4, '\1'));
    Click(form_->BitBtn2.Handle);

    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, "Konnte Daten f\xFCr '0' nicht setzen.");
    EXPECT_EQ(boxes_[1].text,
              "Ung\xFC"
              "ltiger Datentyp f\xFCr 'Bold'");
}

// The samples, used as the README shows: importing the .reg file with regedit and
// saving gives the .twr file, which then loads into the list report.
TEST_F(FormTransferTest, SampleLayoutSavesAsTheSampleFile) {
    std::string command =
        "regedit.exe /S \"" + SourcePath("examples/sample-table-layout.reg") + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(tw::test::StartPastLostStarts([&] {
        return CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &process);
    }));
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    const std::string saved = folder_ / "saved.twr";
    form_->Edit1.SetText(saved);
    Click(form_->BitBtn2.Handle);
    EXPECT_EQ(ReadFileBytes(saved), ReadFileBytes(SourcePath("examples/sample-table.twr")));

    // The sample holds the list report's key too, so the file loads there.
    Choose(1);
    Click(form_->BitBtn1.Handle);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(registry_.GetString(kSettings + "List\\Properties", "37"),
              registry_.GetString(kSettings + "Table\\Properties", "37"));
}

// Loading the sample file and saving again gives it back unchanged.
TEST_F(FormTransferTest, SampleFileLoadsAndSavesBackUnchanged) {
    registry_.CreateKey(kSettings + "Table\\Properties");
    form_->Edit1.SetText(SourcePath("examples/sample-table.twr"));
    Click(form_->BitBtn1.Handle);
    const std::string saved = folder_ / "saved.twr";
    form_->Edit1.SetText(saved);
    Click(form_->BitBtn2.Handle);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(ReadFileBytes(saved), ReadFileBytes(SourcePath("examples/sample-table.twr")));
}

}  // namespace
}  // namespace tw::app::test
