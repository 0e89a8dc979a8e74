// The window says what it did and takes it back: the status text after each action, each
// fitting its two lines; Rückgängig after a load and after itself, for the chosen type;
// the question where no record can be written; a start that puts back a killed load; and
// files that come to the window: a name it was started with, files dropped onto it. Against
// the real registry of the test's Wine prefix, the records in a scratch folder.
#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, which it needs.
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "file_conditions.h"
#include "instance_lock.h"
#include "layout_steps.h"
#include "line_helpers.h"
#include "load_plan.h"
#include "scoped_environment.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"
#include "undo_records.h"
#include "win32_owners.h"

namespace tw::app::test {
namespace {

using tw::test::TempFolder;

const std::string kHostTree = "Software\\VB and VBA Program Settings";

// A line that changes the table's slot 0 to an entry of its own.
const std::string kNewFirstSlot =
    tw::test::Line({"0", "Neu", "1", "1", "Neue Spalte", "9", "Arial", "8"});

class FormStatusTest : public FormTest {
  protected:
    FormStatusTest() { tw::test::StoreTableLayout(registry_); }

    // Clicks a button as the mouse would; each box that opens is read and answered with
    // `answer_` where it has that button, else with OK.
    void Click(HWND button) {
        DialogWatcher watcher(form_->Handle(), [this](HWND box) {
            boxes_.push_back(ReadMessageBox(box));
            PressDialogButton(box, GetDlgItem(box, answer_) != nullptr ? answer_ : IDOK);
        });
        SendMessageA(button, BM_CLICK, 0, 0);
        PumpUntilActive();
    }

    void Choose(int option) {
        SendMessageA(form_->RadioGroup1.Items[static_cast<size_t>(option)], BM_CLICK, 0, 0);
        ProcessPending();
    }

    std::string Status() const { return WindowText(form_->Label2.Handle); }
    bool UndoEnabled() const { return IsWindowEnabled(form_->Button2.Handle) != FALSE; }
    tw::test::RegistryDump Dump() { return registry_.DumpAll(kHostTree); }

    // The changes a load of `file` into the table would make now.
    std::size_t ChangesOf(const std::string& file) {
        return PlanLoad(registry_.Store(), platform::SystemFiles(), file, ReportType::Table)
            .changes.size();
    }

    // The status text fits the label: two lines of its font, 280 pixels wide, broken at
    // blanks as the label breaks them.
    void ExpectStatusFits() const {
        const std::string text = Status();
        ASSERT_FALSE(text.empty());
        RECT room{};
        GetClientRect(form_->Label2.Handle, &room);
        EXPECT_EQ(room.right, 280);
        EXPECT_EQ(room.bottom, 26);
        const WindowDc dc(form_->Label2.Handle);
        const SelectedObject font(dc.Get(), reinterpret_cast<HFONT>(SendMessageA(
                                                form_->Label2.Handle, WM_GETFONT, 0, 0)));
        RECT needed{0, 0, room.right, 0};
        DrawTextA(dc.Get(), text.c_str(), static_cast<int>(text.size()), &needed,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        EXPECT_LE(needed.right, room.right) << text;
        EXPECT_LE(needed.bottom, room.bottom) << text;
    }

    tw::test::TestRegistry registry_;
    TempFolder folder_;
    TempFolder appData_;
    ScopedEnvironmentVariable appDataVariable_{"LOCALAPPDATA", appData_.Path().string()};
    std::vector<MessageBoxSeen> boxes_;
    int answer_ = IDOK;
};

TEST_F(FormStatusTest, EachActionSaysWhatItDidInTwoLinesOfTheLabel) {
    const std::string saved = folder_ / "vorlage.twr";
    form_->Edit1.SetText(saved);
    Click(form_->BitBtn2.Handle);
    EXPECT_EQ(Status(), "Gespeichert: Tabelle in vorlage.twr.");
    ExpectStatusFits();

    // A type this user never set up: the file holds defaults alone, and says so.
    Choose(1);
    form_->Edit1.SetText(folder_ / "liste.twr");
    Click(form_->BitBtn2.Handle);
    EXPECT_EQ(Status(), "Gespeichert: nur Standardwerte, Liste ist hier nicht eingerichtet.");
    ExpectStatusFits();

    Choose(0);
    const std::string changing = folder_ / "neu.twr";
    tw::test::WriteFileBytes(changing, kNewFirstSlot);
    const std::size_t changes = ChangesOf(changing);
    ASSERT_GT(changes, 1u);
    form_->Edit1.SetText(changing);
    Click(form_->BitBtn1.Handle);
    EXPECT_EQ(Status(), "Geladen: " + std::to_string(changes) + " \xC4nderungen in Tabelle.");
    ExpectStatusFits();

    Click(form_->BitBtn1.Handle);
    EXPECT_EQ(Status(), "Nichts ge\xE4ndert: Tabelle hatte dieses Layout schon.");
    ExpectStatusFits();
    EXPECT_TRUE(boxes_.empty());

    // Failures: the box as before, and the status text beside it.
    form_->Edit1.SetText(folder_ / "fehlt.twr");
    Click(form_->BitBtn1.Handle);
    EXPECT_EQ(Status(), "Nichts ge\xE4ndert.");
    ExpectStatusFits();
    form_->Edit1.SetText(folder_ / "fehlt\\vorlage.twr");
    Click(form_->BitBtn2.Handle);
    EXPECT_EQ(Status(), "Nicht gespeichert.");
    ExpectStatusFits();
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, "Datei nicht gefunden.");
    EXPECT_TRUE(boxes_[1].errorIcon);
}

// A name too long for the label is shortened in the middle, its end kept; at another DPI
// it is fitted again to the larger font.
TEST_F(FormStatusTest, ALongNameIsShortenedInTheMiddleToFit) {
    const std::string leaf = "Vorlage-" + std::string(120, 'x') + "-Ende.twr";
    form_->Edit1.SetText(folder_ / leaf);
    Click(form_->BitBtn2.Handle);
    const std::string shown = Status();
    EXPECT_EQ(shown.rfind("Gespeichert: Tabelle in Vorlage-x", 0), 0u) << shown;
    EXPECT_NE(shown.find("x...x"), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 10), "-Ende.twr.") << shown;
    EXPECT_LT(shown.size(), leaf.size());
    ExpectStatusFits();

    RECT suggested{300, 191, 300 + 654, 191 + 423};
    SendMessageA(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    ProcessPending();
    const std::string rescaled = Status();
    EXPECT_EQ(rescaled.substr(rescaled.size() - 10), "-Ende.twr.") << rescaled;
    RECT room{};
    GetClientRect(form_->Label2.Handle, &room);
    const WindowDc dc(form_->Label2.Handle);
    const SelectedObject font(
        dc.Get(), reinterpret_cast<HFONT>(SendMessageA(form_->Label2.Handle, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, room.right, 0};
    DrawTextA(dc.Get(), rescaled.c_str(), static_cast<int>(rescaled.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_EQ(room.right, 420);
    EXPECT_LE(needed.right, room.right);
    EXPECT_LE(needed.bottom, room.bottom);
}

// Rückgängig does what /undo does: the registry as before the load, every key and value;
// a second click returns to the load, a third back before it.
TEST_F(FormStatusTest, RueckgaengigRestoresTheStateBeforeTheLoadAndASecondClickReturns) {
    const tw::test::RegistryDump before = Dump();
    const std::string file = folder_ / "neu.twr";
    tw::test::WriteFileBytes(file, kNewFirstSlot);
    form_->Edit1.SetText(file);
    EXPECT_FALSE(UndoEnabled());
    Click(form_->BitBtn1.Handle);
    const tw::test::RegistryDump loaded = Dump();
    ASSERT_NE(loaded, before);
    EXPECT_TRUE(UndoEnabled());

    Click(form_->Button2.Handle);
    EXPECT_EQ(tw::test::Differences(before, Dump()), std::vector<std::string>{});
    EXPECT_EQ(Status(),
              "R\xFC"
              "ckg\xE4ngig: Tabelle wie vor dem Laden von neu.twr.");
    ExpectStatusFits();
    EXPECT_TRUE(UndoEnabled()) << "the undo kept a record of its own";

    Click(form_->Button2.Handle);
    EXPECT_EQ(tw::test::Differences(loaded, Dump()), std::vector<std::string>{});
    EXPECT_EQ(Status(),
              "R\xFC"
              "ckg\xE4ngig: Tabelle wie nach dem Laden von neu.twr.");

    Click(form_->Button2.Handle);
    EXPECT_EQ(tw::test::Differences(before, Dump()), std::vector<std::string>{});
    EXPECT_EQ(Status(),
              "R\xFC"
              "ckg\xE4ngig: Tabelle wie vor dem Laden von neu.twr.");
    EXPECT_TRUE(boxes_.empty());
}

// The button is for the chosen type: choosing another one looks again.
TEST_F(FormStatusTest, RueckgaengigFollowsTheChosenType) {
    const std::string file = folder_ / "neu.twr";
    tw::test::WriteFileBytes(file, kNewFirstSlot);
    form_->Edit1.SetText(file);
    Click(form_->BitBtn1.Handle);
    ASSERT_TRUE(UndoEnabled());
    for (int option : {1, 2, 0}) {
        Choose(option);
        EXPECT_EQ(UndoEnabled(), option == 0) << option;
    }
    // Arrow keys choose too.
    SetFocus(form_->RadioGroup1.Items[0]);
    Type({VK_DOWN});
    EXPECT_FALSE(UndoEnabled());
    Type({VK_UP});
    EXPECT_TRUE(UndoEnabled());
}

// Where no record can be written, Laden asks first: the reason, and whether to load without
// a way back; No, the button Enter presses, loads nothing.
TEST_F(FormStatusTest, WhereNoRecordCanBeWrittenLadenAsksAndNoLoadsNothing) {
    // The records' folder takes no new file.
    const std::string records = (appData_.Path() / "TW-ReportDef-Saver" / "Sicherungen").string();
    std::filesystem::create_directories(records);
    const tw::test::FolderWithoutNewFiles closed(records);
    if (!closed.Active()) {
        GTEST_SKIP() << closed.WhyNot();
    }
    const std::string file = folder_ / "neu.twr";
    tw::test::WriteFileBytes(file, kNewFirstSlot);
    form_->Edit1.SetText(file);
    const tw::test::RegistryDump before = Dump();
    const std::size_t changes = ChangesOf(file);

    answer_ = IDNO;
    Click(form_->BitBtn1.Handle);
    ASSERT_EQ(boxes_.size(), 1u);
    const MessageBoxSeen question = boxes_[0];
    EXPECT_EQ(question.caption, "TW-ReportDef-Saver");
    EXPECT_TRUE(question.warningIcon);
    EXPECT_EQ(question.buttons.size(), 2u);
    EXPECT_EQ(question.defaultButton, IDNO);
    const std::string reason = "Sicherung \"" + records + "\\Tabelle_000001_";
    EXPECT_EQ(question.text.rfind(reason, 0), 0u) << question.text;
    const std::string asked =
        ".\n\nOhne Sicherung laden? Dann l\xE4sst sich dieses Laden nicht "
        "r\xFC"
        "ckg\xE4ngig machen.";
    ASSERT_GT(question.text.size(), asked.size());
    EXPECT_EQ(question.text.substr(question.text.size() - asked.size()), asked);
    EXPECT_EQ(tw::test::Differences(before, Dump()), std::vector<std::string>{});
    EXPECT_EQ(Status(), "Nichts ge\xE4ndert.");
    EXPECT_EQ(tw::test::FolderEntries(records), std::vector<std::string>{});

    answer_ = IDYES;
    Click(form_->BitBtn1.Handle);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].text, question.text);
    EXPECT_EQ(registry_.GetString(tw::test::kTableProperties, "0"), "Neu-1");
    EXPECT_EQ(Status(),
              "Geladen ohne Sicherung: " + std::to_string(changes) + " \xC4nderungen in Tabelle.");
    ExpectStatusFits();
    EXPECT_FALSE(UndoEnabled());
    EXPECT_EQ(tw::test::FolderEntries(records), std::vector<std::string>{});
}

// A load killed half-way is put back as the window starts, before the user can act: a box
// says so once, the status text too, and Rückgängig looks at the records as they are then.
TEST_F(FormStatusTest, AStartPutsBackAKilledLoadAndSaysSoInABoxAndTheStatusText) {
    const tw::test::RegistryDump before = Dump();
    const std::string file = folder_ / "neu.twr";
    tw::test::WriteFileBytes(
        file, kNewFirstSlot + tw::test::Line({"1", "Titel", "0", "0", "T", "5", "Arial", "8"}));
    {
        const InstanceLock lock(InstanceLock::UserLockName(), 0);
        UndoRecords records(platform::SystemFiles(), UserRecordPlace());
        const LoadPlan plan =
            PlanLoad(registry_.Store(), platform::SystemFiles(), file, ReportType::Table);
        records.Create(lock, ReportType::Table, RecordAction::Load, file, plan.changes);
        const std::vector<Change> half(plan.changes.begin(),
                                       plan.changes.begin() + plan.changes.size() / 2);
        ASSERT_EQ(ApplyChanges(registry_.Store(), half).failure, std::nullopt);
    }
    ASSERT_NE(Dump(), before);

    {
        DialogWatcher watcher(form_->Handle(), [this](HWND box) {
            boxes_.push_back(ReadMessageBox(box));
            PressDialogButton(box, IDOK);
        });
        form_->RecoverAtStart();
        PumpUntil([this] { return !boxes_.empty() && !Status().empty(); },
                  "the box and the status text of the start");
        PumpUntilActive();
    }
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Abgebrochenes Laden von \"" + file +
                                  "\" zur\xFC"
                                  "ckgenommen: Report-Typ Tabelle ist wie vorher.");
    EXPECT_EQ(Status(),
              "Abgebrochenes Laden zur\xFC"
              "ckgenommen: Tabelle ist wie vorher.");
    ExpectStatusFits();
    EXPECT_EQ(tw::test::Differences(before, Dump()), std::vector<std::string>{});
    EXPECT_FALSE(UndoEnabled()) << "the killed load's record is gone";
}

// At start, a record from an earlier session enables Rückgängig once the window shows.
TEST_F(FormStatusTest, AStartWithARecordEnablesRueckgaengig) {
    const std::string file = folder_ / "neu.twr";
    tw::test::WriteFileBytes(file, kNewFirstSlot);
    {
        const InstanceLock lock(InstanceLock::UserLockName(), 0);
        UndoRecords records(platform::SystemFiles(), UserRecordPlace());
        LayoutSteps steps(lock, registry_.Store(), platform::SystemFiles(), records);
        ASSERT_TRUE(steps.Load(file, ReportType::Table, RecordPolicy::Required).record);
    }
    EXPECT_FALSE(UndoEnabled());
    form_->RecoverAtStart();
    PumpUntil([this] { return UndoEnabled(); }, "Rückgängig enabled");
    EXPECT_EQ(Status(), "");
}

// A start that cannot get the lock within its second says so in the status text, and
// still enables Rückgängig from the records as they are.
TEST_F(FormStatusTest, AStartThatCannotGetTheLockSaysSo) {
    const InstanceLock held(InstanceLock::UserLockName(), 0);
    form_->RecoverAtStart();
    PumpUntil([this] { return !Status().empty(); }, "the status text of the start");
    EXPECT_EQ(Status(),
              "Ein anderes TW-ReportDef-Saver arbeitet gerade; der n\xE4"
              "chste Schritt holt Abgebrochenes zur\xFC"
              "ck.");
    ExpectStatusFits();
}

// A name the program was started with: in File-Name, the caret behind it; one that could
// not be taken: a box that says why, once the window shows.
TEST_F(FormStatusTest, AWindowStartedWithANameShowsItOrSaysWhyNot) {
    const std::string name = folder_ / "vorlage.twr";
    form_->OpenFile(TakenName{name, {}});
    EXPECT_EQ(form_->Edit1.Text(), name);
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(form_->Edit1.Handle, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, name.size());
    EXPECT_EQ(end, name.size());

    form_->Edit1.SetText("");
    form_->OpenFile(TakenName{std::nullopt,
                              "Der Name \"C:\\?.twr\" l\xE4sst sich nicht "
                              "\xFC"
                              "bernehmen"});
    {
        DialogWatcher watcher(form_->Handle(), [this](HWND box) {
            boxes_.push_back(ReadMessageBox(box));
            PressDialogButton(box, IDOK);
        });
        form_->RecoverAtStart();
        PumpUntil([this] { return !boxes_.empty(); }, "the box of the name not taken");
        PumpUntilActive();
    }
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text,
              "Der Name \"C:\\?.twr\" l\xE4sst sich nicht \xFC"
              "bernehmen.");
    EXPECT_TRUE(boxes_[0].errorIcon);
    EXPECT_EQ(form_->Edit1.Text(), "");
}

// A drop as the shell makes one: a DROPFILES block in global memory, the names in UTF-16,
// each ended by a NUL and the list by another. The window owns it from the message on.
HGLOBAL DropOf(const std::vector<std::wstring>& names) {
    std::wstring list;
    for (const std::wstring& name : names) {
        list += name + L'\0';
    }
    list += L'\0';
    const SIZE_T size = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

std::wstring Wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

class FormDropTest : public FormStatusTest {
  protected:
    void Drop(const std::vector<std::wstring>& names) {
        DialogWatcher watcher(form_->Handle(), [this](HWND box) {
            boxes_.push_back(ReadMessageBox(box));
            PressDialogButton(box, IDOK);
        });
        const HGLOBAL drop = DropOf(names);
        SendMessageA(form_->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
        PumpUntilActive();
        // Finished: the drop's memory is freed.
        EXPECT_EQ(GlobalFlags(drop), GMEM_INVALID_HANDLE);
    }
};

TEST_F(FormDropTest, ADroppedFileGivesItsNameToFileNameTheFirstOfMany) {
    const std::string first = folder_ / "erste.twr";
    const std::string second = folder_ / "zweite.twr";
    tw::test::WriteFileBytes(first, kNewFirstSlot);
    tw::test::WriteFileBytes(second, kNewFirstSlot);
    const tw::test::RegistryDump before = Dump();
    Drop({Wide(first), Wide(second)});
    EXPECT_EQ(form_->Edit1.Text(), first);
    EXPECT_EQ(tw::test::Differences(before, Dump()), std::vector<std::string>{})
        << "a drop loads nothing";
    EXPECT_TRUE(boxes_.empty());

    // A folder is no layout file: File-Name stays, the status text says why.
    Drop({Wide(folder_.Path().string())});
    EXPECT_EQ(form_->Edit1.Text(), first);
    EXPECT_EQ(Status(),
              "Nicht \xFC"
              "bernommen: " +
                  folder_.Path().filename().string() + " ist ein Ordner.");
    ExpectStatusFits();
}

// A name the ANSI code page cannot hold comes in its short form, which names the same
// file; where there is none (here: a file that is not there), a box says why.
TEST_F(FormDropTest, ANameTheCodePageCannotHoldComesInItsShortFormOrIsRefused) {
    const std::filesystem::path wide = folder_.Path() / L"\u0141ukasz-Vorlage.twr";
    WriteWideNamedFile(wide, "Inhalt");
    Drop({wide.wstring()});
    const std::string taken = form_->Edit1.Text();
    EXPECT_NE(taken.find('~'), std::string::npos) << taken << " is no short name";
    EXPECT_EQ(tw::test::ReadFileBytes(taken), "Inhalt") << taken;
    EXPECT_TRUE(boxes_.empty());

    form_->Edit1.SetText("");
    Drop({(folder_.Path() / L"\u0141-fehlt.twr").wstring()});
    EXPECT_EQ(form_->Edit1.Text(), "");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, NameNotTakenMessage(folder_ / "?-fehlt.twr"));
}

}  // namespace
}  // namespace tw::app::test
