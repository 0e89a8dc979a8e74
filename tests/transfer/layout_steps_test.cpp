// A load and an undo, each whole or not at all: what a load changes comes back with its
// undo exactly, values of any type and keys it made included; a load that changes nothing
// writes nothing and keeps no record; a write the registry refuses is put back; and a
// step killed at any write is put back by the next start. Natively against the in-memory
// registry, under Wine against the real one; records in a scratch folder.
#include "layout_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "exception.h"
#include "fault_injection.h"
#include "line_helpers.h"
#include "record_scratch.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw {
namespace {

using namespace std::string_literals;
using test::CallKind;
using test::kTableKey;
using test::kTableProperties;
using test::Line;

const std::string kHostTree = "Software\\VB and VBA Program Settings";

// The host's table layout, and beside it what no backup of old could bring back: an entry
// key that no slot names, values that are not text, a text without its NUL.
void StoreLayout(test::TestRegistry& registry) {
    test::StoreTableLayout(registry);
    registry.SetString(kTableKey + "Alt", "Caption", "Alte Spalte");
    registry.SetRaw(kTableKey + "Alt", "ColWidth", kRegDword, "\x07\0\0\0"s);
    registry.SetRaw(kTableKey + "Alt", "Eigenes", kRegBinary, "\x00\xFF\x10"s);
    registry.SetRaw(kTableKey + "Titel", "Bold", kRegDword, "\x01\0\0\0"s);
    registry.SetRaw(kTableProperties, "3", kRegSz, "Band-1");
}

// A file that changes a slot, the attributes of the key no slot names, a value that was
// no text, and makes a key below a new key.
const std::string kChangingFile =
    Line({"0", "Alt", "1", "1", "Neue Spalte", "9", "Arial", "8"}) +
    Line({"1", "Titel", "1", "1", "Titel", "30", "Arial", "10"}) +
    Line({"40", "Neu\\Sub", "0", "0", "Neu", "5", "Times New Roman", "12"});

// Files in the record folder by name, with their bytes.
using FolderBytes = std::map<std::string, std::string>;

FolderBytes ReadFolder(const std::string& folder) {
    FolderBytes bytes;
    if (std::filesystem::exists(folder)) {
        for (const std::string& name : test::FolderEntries(folder)) {
            bytes[name] = test::ReadFileBytes(platform::JoinPath(folder, name));
        }
    }
    return bytes;
}

void WriteFolder(const std::string& folder, const FolderBytes& files) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : files) {
        test::WriteFileBytes(platform::JoinPath(folder, name), bytes);
    }
}

std::vector<std::string> Names(const FolderBytes& files) {
    std::vector<std::string> names;
    for (const auto& entry : files) {
        names.push_back(entry.first);
    }
    return names;
}

// A step's message; none where it succeeds.
template <typename Step>
std::optional<std::string> Failure(Step step) {
    try {
        step();
    } catch (const Exception& e) {
        return e.Message();
    }
    return std::nullopt;
}

class LayoutStepsTest : public ::testing::Test {
  protected:
    LayoutStepsTest() { StoreLayout(registry_); }

    StepResult Load(const std::string& bytes, RecordPolicy policy = RecordPolicy::Required) {
        test::WriteFileBytes(file_, bytes);
        return steps_.Load(file_, ReportType::Table, policy);
    }
    test::RegistryDump Dump() { return registry_.DumpAll(kHostTree); }
    FolderBytes Records() const { return ReadFolder(scratch_.Folder()); }

    test::TestRegistry registry_;
    test::RecordScratch scratch_;
    test::TempFolder other_;
    std::string file_ = other_ / "laden.twr";
    InstanceLock lock_{scratch_.LockName(), 0};
    UndoRecords records_{platform::SystemFiles(), scratch_.Place()};
    LayoutSteps steps_{lock_, registry_.Store(), platform::SystemFiles(), records_};
};

TEST_F(LayoutStepsTest, ALoadAndItsUndoLeaveEveryKeyAndValueAsBefore) {
    const test::RegistryDump before = Dump();
    const StepResult loaded = Load(kChangingFile);
    EXPECT_EQ(loaded.lines, 3u);
    EXPECT_EQ(loaded.record, scratch_.InFolder("Tabelle_000001_2024-05-01_09-05-07.twu"));
    EXPECT_EQ(registry_.GetString(kTableKey + "Alt", "ColWidth"), "9");
    EXPECT_EQ(registry_.GetString(kTableKey + "Titel", "Bold"), "1");
    EXPECT_TRUE(registry_.KeyExists(kTableKey + "Neu\\Sub"));
    const test::RegistryDump afterLoad = Dump();
    // Exactly the keys and values that changed: 2 slots (slot 1 stays), Alt's 5
    // attributes, Titel's Bold, 2 keys made and 5 values in the new one.
    EXPECT_EQ(loaded.changes, 2u + 5u + 1u + 2u + 5u);

    const StepResult undone = steps_.Undo(ReportType::Table, RecordPolicy::Required);
    EXPECT_EQ(undone.source, *loaded.record);
    EXPECT_EQ(undone.changes, loaded.changes);
    EXPECT_EQ(test::Differences(before, Dump()), std::vector<std::string>{});
    EXPECT_TRUE(undone.keysKept.empty());

    // A second undo returns to the load, a third to before it.
    EXPECT_EQ(steps_.Undo(ReportType::Table, RecordPolicy::Required).source, *undone.record);
    EXPECT_EQ(test::Differences(afterLoad, Dump()), std::vector<std::string>{});
    steps_.Undo(ReportType::Table, RecordPolicy::Required);
    EXPECT_EQ(test::Differences(before, Dump()), std::vector<std::string>{});
    EXPECT_EQ(Records().size(), 4u);
    for (const auto& [name, bytes] : Records()) {
        EXPECT_EQ(records_.ReadHeader(scratch_.InFolder(name)).state, RecordState::Finished)
            << name;
    }
}

// A logon script that loads the same file at every logon: the first load keeps the
// layout it replaced, the others write nothing and keep nothing, so that the one record
// still holds the user's own layout.
TEST_F(LayoutStepsTest, TwentyOneLoadsOfOneFileKeepOneRecordAndWriteOnce) {
    const test::RegistryDump before = Dump();
    test::FaultPlan plan;
    test::FaultyRegistryStore counted(registry_.Store(), plan);
    LayoutSteps steps(lock_, counted, platform::SystemFiles(), records_);
    test::WriteFileBytes(file_, kChangingFile);
    ASSERT_GT(steps.Load(file_, ReportType::Table, RecordPolicy::Required).changes, 0u);
    for (int logon = 2; logon <= 21; ++logon) {
        plan.Disarm();
        const StepResult again = steps.Load(file_, ReportType::Table, RecordPolicy::Required);
        EXPECT_EQ(again.changes, 0u);
        EXPECT_EQ(again.lines, 3u);
        EXPECT_EQ(again.record, std::nullopt);
        for (const test::Call& call : plan.Calls()) {
            EXPECT_NE(call.kind, CallKind::SetValue) << "logon " << logon;
            EXPECT_NE(call.kind, CallKind::CreateKey) << "logon " << logon;
        }
    }
    EXPECT_EQ(Names(Records()), std::vector<std::string>{"Tabelle_000001_2024-05-01_09-05-07.twu"});
    steps.Undo(ReportType::Table, RecordPolicy::Required);
    EXPECT_EQ(test::Differences(before, Dump()), std::vector<std::string>{});
}

// The file's eleventh line names a key the registry refuses: the rehearsal finds that
// before any write, and the load stops with the message it always gave, having written
// nothing and kept no record.
TEST_F(LayoutStepsTest, ALineTheRegistryRefusesChangesNothing) {
    std::string file;
    for (int slot = 0; slot < 10; ++slot) {
        file += Line(
            {std::to_string(slot), "Neu" + std::to_string(slot), "1", "1", "x", "1", "Arial", "8"});
    }
    file += Line({"10", std::string(300, 'K'), "1", "1", "x", "1", "Arial", "8"});
    const test::RegistryDump before = Dump();
    EXPECT_EQ(Failure([&] { Load(file); }), "Konnte Daten f\xFCr 'Bold' nicht setzen");
    EXPECT_EQ(test::Differences(before, Dump()), std::vector<std::string>{});
    EXPECT_TRUE(Records().empty());
}

// Where no record can be kept, a load that requires one writes nothing; one that keeps
// the state before in memory goes on.
TEST_F(LayoutStepsTest, WithoutAFolderForRecordsTheRequiredRecordStopsTheLoad) {
    UndoRecords nowhere(platform::SystemFiles(),
                        RecordPlace{[]() -> std::string { throw ERecordError("kein Ordner"); },
                                    [] { return test::kMay1st; }});
    LayoutSteps steps(lock_, registry_.Store(), platform::SystemFiles(), nowhere);
    test::WriteFileBytes(file_, kChangingFile);
    const test::RegistryDump before = Dump();
    try {
        steps.Load(file_, ReportType::Table, RecordPolicy::Required);
        ADD_FAILURE() << "loaded without its record";
    } catch (const ERecordNotKept& e) {
        EXPECT_EQ(e.Message(), "kein Ordner");
    }
    EXPECT_EQ(test::Differences(before, Dump()), std::vector<std::string>{});
    const StepResult loaded = steps.Load(file_, ReportType::Table, RecordPolicy::InMemory);
    EXPECT_EQ(loaded.record, std::nullopt);
    EXPECT_EQ(registry_.GetString(kTableKey + "Alt", "ColWidth"), "9");
    EXPECT_TRUE(steps.RecoverKilledSteps().empty());  // no folder: nothing to put back
}

// A key that the load made and someone else filled since stays, with what is in it;
// everything else is as before.
TEST_F(LayoutStepsTest, AKeySomeoneElseFilledStaysWithWhatIsInIt) {
    test::RegistryDump expected = Dump();
    Load(kChangingFile);
    registry_.SetString(kTableKey + "Neu", "Fremd", "vom Host");
    const StepResult undone = steps_.Undo(ReportType::Table, RecordPolicy::Required);
    EXPECT_EQ(undone.keysKept, std::vector<std::string>{"Neu"});
    expected[kTableKey + "Neu"]["Fremd"] = test::RawValue{kRegSz, "vom Host\0"s};
    EXPECT_EQ(test::Differences(expected, Dump()), std::vector<std::string>{});
}

TEST_F(LayoutStepsTest, UndoRefusesARecordNotWholeOrNotOursAndWritesNothing) {
    EXPECT_EQ(Failure([&] { steps_.Undo(ReportType::List, RecordPolicy::Required); }),
              "Keine Sicherung f\xFCr Report-Typ Liste");
    const std::string record = *Load(kChangingFile).record;
    const test::RegistryDump loaded = Dump();
    const std::string bytes = test::ReadFileBytes(record);
    // Cut inside a line of its entries.
    const std::string half = bytes.substr(0, bytes.find("Wert", bytes.size() / 2) + 6);
    test::WriteFileBytes(record, half);
    const auto lastLine = std::count(half.begin(), half.end(), '\n') + 1;  // cut inside it
    EXPECT_EQ(Failure([&] { steps_.Undo(ReportType::Table, RecordPolicy::Required); }),
              "Sicherung \"" + record +
                  "\" ist besch\xE4"
                  "digt: Zeile " +
                  std::to_string(lastLine) + " ist keine g\xFCltige Zeile");
    const std::string foreign = scratch_.InFolder("Tabelle_000002_2024-05-01_09-05-07.twu");
    test::WriteFileBytes(foreign, "\"0\",\"Nummer\"\r\n");
    EXPECT_EQ(Failure([&] { steps_.Undo(ReportType::Table, RecordPolicy::Required); }),
              "Sicherung \"" + foreign +
                  "\": keine R\xFC"
                  "ckg\xE4ngig-Datei von TW-ReportDef-Saver");
    EXPECT_EQ(test::Differences(loaded, Dump()), std::vector<std::string>{});
    // Neither is touched by a start: the one cut short is not the newest, the other not ours.
    EXPECT_TRUE(steps_.RecoverKilledSteps().empty());
    EXPECT_EQ(Records().size(), 2u);
}

// ---------------------------------------------------------------------------------
// The recovery of a killed step: only this computer's, only where its process is gone,
// once, and a step of its own.

// A record of a load of kChangingFile left open, as a kill leaves it: written by `origin`,
// every change made.
std::string KilledLoad(const InstanceLock& lock, test::RecordScratch& scratch,
                       test::TestRegistry& registry, const std::string& file,
                       const platform::ProcessOrigin& origin) {
    RecordPlace place = scratch.Place();
    place.origin = [origin] { return origin; };
    UndoRecords records(platform::SystemFiles(), place);
    const LoadPlan plan =
        PlanLoad(registry.Store(), platform::SystemFiles(), file, ReportType::Table);
    const std::string name =
        records.Create(lock, ReportType::Table, RecordAction::Load, file, plan.changes)->Name();
    EXPECT_EQ(ApplyChanges(registry.Store(), plan.changes).failure, std::nullopt);
    return name;
}

// A process of this computer that is gone: this one's id, another start.
platform::ProcessOrigin GoneProcess() {
    platform::ProcessOrigin origin = platform::ThisProcessOrigin();
    origin.started += 1;
    return origin;
}

// Records shared where the registry is not (a redirected folder): another computer's open
// record, and one whose process still runs, are left alone, stop nothing, and stay.
TEST_F(LayoutStepsTest, TheRecoveryLeavesRecordsOfOtherComputersAndRunningStepsAlone) {
    test::WriteFileBytes(file_, kChangingFile);
    platform::ProcessOrigin otherComputer = GoneProcess();
    otherComputer.computer = "PC-A";
    platform::ProcessOrigin running = GoneProcess();
    const std::string records[] = {KilledLoad(lock_, scratch_, registry_, file_, otherComputer),
                                   KilledLoad(lock_, scratch_, registry_, file_, running)};
    const test::RegistryDump loaded = Dump();

    RecordPlace place = scratch_.Place();
    place.stillRunning = [&](const platform::ProcessOrigin& origin) { return origin == running; };
    UndoRecords seen(platform::SystemFiles(), place);
    LayoutSteps steps(lock_, registry_.Store(), platform::SystemFiles(), seen);
    EXPECT_TRUE(steps.RecoverKilledSteps().empty());
    EXPECT_EQ(test::Differences(loaded, Dump()), std::vector<std::string>{});
    for (const std::string& record : records) {
        EXPECT_EQ(seen.ReadHeader(record).state, RecordState::Open) << record;
    }
    // A load goes on beside them.
    test::WriteFileBytes(file_, Line({"0", "Alt", "1", "1", "Andere", "9", "Arial", "8"}));
    EXPECT_GT(steps.Load(file_, ReportType::Table, RecordPolicy::Required).changes, 0u);
}

// The host removed a key that the killed load had written into: the recovery makes it
// again, since the record says it existed. What still cannot be put back is named, the
// record marked partial, and no later start applies it again over the user's changes.
TEST_F(LayoutStepsTest, ARecoveryThatCannotFinishRunsOnceAndNeverAgain) {
    test::WriteFileBytes(file_, kChangingFile);
    const test::RegistryDump before = Dump();
    const std::string record = KilledLoad(lock_, scratch_, registry_, file_, GoneProcess());
    test::RegistryDump removed = Dump();
    removed.erase(kTableKey + "Titel");  // the host removed it, with the load's Bold in it
    test::TestRegistry host;
    host.Restore(removed);
    test::FaultPlan plan;
    test::FaultyRegistryStore store(host.Store(), plan);
    plan.FailEvery(CallKind::DeleteKey, 0);  // Neu\Sub, which the load made, cannot go

    const auto start = [&] {
        UndoRecords records(platform::SystemFiles(), scratch_.Place());
        return LayoutSteps(lock_, store, platform::SystemFiles(), records).RecoverKilledSteps();
    };
    const std::vector<RecoveredStep> first = start();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].how, RecoveredStep::How::Partial);
    EXPECT_EQ(RecoveredStepMessage(first[0]),
              "Abgebrochenes Laden von \"" + file_ +
                  "\" nur zum Teil zur\xFC"
                  "ckgenommen (Konnte Schl\xFCssel 'Sub' nicht l\xF6schen). \"" +
                  record +
                  "\" ist als teilweise vermerkt und wird nicht von selbst wieder angewendet.");
    EXPECT_EQ(host.GetRaw(kTableKey + "Titel", "Bold"), before.at(kTableKey + "Titel").at("Bold"))
        << "the removed key is made again, with its value as before the load";
    EXPECT_EQ(UndoRecords(platform::SystemFiles(), scratch_.Place()).ReadHeader(record).state,
              RecordState::Partial);

    host.SetString(kTableKey + "Alt", "Caption", "Vom Benutzer");
    plan.Disarm();
    EXPECT_TRUE(start().empty());
    EXPECT_EQ(host.GetString(kTableKey + "Alt", "Caption"), "Vom Benutzer");
}

// A load whose write failed and whose put back failed too left its record open. The next
// /undo first puts that back, and that is the step: it goes no further, not into the load
// before it.
TEST_F(LayoutStepsTest, AnUndoAfterARecoveryGoesNoFurtherBack) {
    Load(kChangingFile);
    const test::RegistryDump afterFirst = Dump();
    test::WriteFileBytes(file_, Line({"0", "Alt", "1", "1", "Zweite", "9", "Arial", "8"}));
    const std::string second = KilledLoad(lock_, scratch_, registry_, file_, GoneProcess());
    ASSERT_NE(Dump(), afterFirst);

    const std::vector<RecoveredStep> recovered = steps_.RecoverKilledSteps();
    ASSERT_EQ(recovered.size(), 1u);
    const StepResult undone = steps_.Undo(ReportType::Table, RecordPolicy::Required);
    ASSERT_TRUE(undone.recovery.has_value());
    EXPECT_EQ(undone.recovery->record, second);
    EXPECT_EQ(undone.changes, 0u);
    EXPECT_EQ(test::Differences(afterFirst, Dump()), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------------
// A write the registry refuses, and a put back that fails too.

// The calls of a load of kChangingFile without failures, made in a registry of its own.
std::vector<test::Call> CallsOfALoad(test::RecordScratch& scratch, const std::string& file) {
    test::TestRegistry registry;
    StoreLayout(registry);
    test::FaultPlan plan;
    test::FaultyRegistryStore store(registry.Store(), plan);
    InstanceLock lock(scratch.LockName(), 0);
    UndoRecords records(platform::SystemFiles(), scratch.Place());
    LayoutSteps(lock, store, platform::SystemFiles(), records)
        .Load(file, ReportType::Table, RecordPolicy::InMemory);
    return plan.Calls();
}

TEST(LayoutStepsPutBackTest, AFailedWriteIsPutBackOrTheRecordKeepsTheStateForTheNextStart) {
    test::RecordScratch scratch;
    test::TempFolder other;
    const std::string file = other / "laden.twr";
    test::WriteFileBytes(file, kChangingFile);
    const std::vector<test::Call> calls = CallsOfALoad(scratch, file);
    std::size_t lastSet = 0;  // the last write of the load, which fails
    for (std::size_t n = 1; n <= calls.size(); ++n) {
        lastSet = calls[n - 1].kind == CallKind::SetValue ? n : lastSet;
    }
    ASSERT_GT(lastSet, 0u);

    const struct {
        const char* what;
        RecordPolicy policy;
        bool putBackFails;
        std::string message;  // behind the write's own
    } cases[] = {
        {"put back, record removed", RecordPolicy::Required, false, ""},
        {"put back, in memory only", RecordPolicy::InMemory, false, ""},
        {"not put back, in memory only", RecordPolicy::InMemory, true,
         ". Auch das Zur\xFC"
         "cknehmen misslang (Konnte Daten f\xFCr 'Font' nicht l\xF6schen): "
         "Das Layout ist nur zum Teil ge\xE4ndert"},
        {"not put back, the record holds it", RecordPolicy::Required, true,
         ". Auch das Zur\xFC"
         "cknehmen misslang (Konnte Daten f\xFCr 'Font' nicht l\xF6schen); "
         "den alten Stand h\xE4lt \"" +
             scratch.InFolder("Tabelle_000001_2024-05-01_09-05-07.twu") +
             "\", der n\xE4"
             "chste Start stellt ihn wieder her"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestRegistry registry;
        StoreLayout(registry);
        const test::RegistryDump before = registry.DumpAll(kHostTree);
        test::FaultPlan plan;
        test::FaultyRegistryStore store(registry.Store(), plan);
        {
            InstanceLock lock(scratch.LockName(), 0);
            UndoRecords records(platform::SystemFiles(), scratch.Place());
            plan.FailCall(lastSet, 0);
            if (c.putBackFails) {
                for (const CallKind kind :
                     {CallKind::SetStoredValue, CallKind::DeleteValue, CallKind::DeleteKey}) {
                    plan.FailEvery(kind, 0);
                }
            }
            try {
                LayoutSteps(lock, store, platform::SystemFiles(), records)
                    .Load(file, ReportType::Table, c.policy);
                ADD_FAILURE() << "no failure";
            } catch (const EStepFailed& e) {
                EXPECT_EQ(e.Message(), "Konnte Daten f\xFCr '" + calls[lastSet - 1].subject +
                                           "' nicht setzen" + c.message);
                EXPECT_EQ(e.PutBack(), !c.putBackFails);
            }
        }
        if (!c.putBackFails) {
            EXPECT_EQ(test::Differences(before, registry.DumpAll(kHostTree)),
                      std::vector<std::string>{});
            EXPECT_TRUE(ReadFolder(scratch.Folder()).empty());
            continue;
        }
        EXPECT_NE(registry.DumpAll(kHostTree), before);
        // The next start puts back what the record holds, and the record goes.
        plan.Disarm();
        InstanceLock lock(scratch.LockName(), 0);
        UndoRecords records(platform::SystemFiles(), scratch.Place());
        const std::vector<RecoveredStep> recovered =
            LayoutSteps(lock, registry.Store(), platform::SystemFiles(), records)
                .RecoverKilledSteps();
        if (c.policy == RecordPolicy::Required) {
            ASSERT_EQ(recovered.size(), 1u);
            EXPECT_EQ(RecoveredStepMessage(recovered[0]),
                      "Abgebrochenes Laden von \"" + file +
                          "\" zur\xFC"
                          "ckgenommen: Report-Typ Tabelle ist wie vorher.");
            EXPECT_EQ(test::Differences(before, registry.DumpAll(kHostTree)),
                      std::vector<std::string>{});
        } else {
            EXPECT_TRUE(recovered.empty());
        }
        EXPECT_TRUE(ReadFolder(scratch.Folder()).empty());
    }
}

// ---------------------------------------------------------------------------------
// A step killed at any of its writes: the next start puts it back.

// What a kill at one moment leaves: the settings tree and the record folder.
struct Left {
    std::string moment;
    test::RegistryDump tree;
    FolderBytes records;
};

bool IsWrite(const test::Call& call) {
    switch (call.kind) {
        case CallKind::CreateKey:
        case CallKind::SetValue:
        case CallKind::SetStoredValue:
        case CallKind::DeleteValue:
        case CallKind::DeleteKey:
            return true;
        default:
            return false;
    }
}

TEST(LayoutStepsKillTest, AStepKilledAtAnyWriteIsPutBackByTheNextStart) {
    for (const RecordAction action : {RecordAction::Load, RecordAction::Undo}) {
        SCOPED_TRACE(std::string(ActionName(action)));
        test::RecordScratch scratch;
        test::TempFolder other;
        const std::string file = other / "laden.twr";
        test::WriteFileBytes(file, kChangingFile);
        test::RegistryDump before;
        FolderBytes recordsBefore;
        std::vector<Left> kills;
        {
            test::TestRegistry registry;
            StoreLayout(registry);
            test::FaultPlan plan;
            test::FaultyRegistryStore store(registry.Store(), plan);
            test::FaultyFileSystem files(platform::SystemFiles(), plan);
            InstanceLock lock(scratch.LockName(), 0);
            UndoRecords records(files, scratch.Place());
            LayoutSteps steps(lock, store, files, records);
            if (action == RecordAction::Undo) {
                steps.Load(file, ReportType::Table, RecordPolicy::Required);
            }
            before = registry.DumpAll(kHostTree);
            recordsBefore = ReadFolder(scratch.Folder());
            // Killed right before each registry write, each write of the record, and the
            // rewrite of its state.
            plan.Watch([&](const test::Call& call) {
                const bool recordWrite =
                    (call.kind == CallKind::Write || call.kind == CallKind::SeekTo) &&
                    call.subject.ends_with(".twu");
                if (IsWrite(call) || recordWrite) {
                    kills.push_back(Left{std::string(test::NameOf(call.kind)) + " " + call.subject,
                                         registry.DumpAll(kHostTree),
                                         ReadFolder(scratch.Folder())});
                }
            });
            if (action == RecordAction::Load) {
                steps.Load(file, ReportType::Table, RecordPolicy::Required);
            } else {
                steps.Undo(ReportType::Table, RecordPolicy::Required);
            }
            plan.Watch(nullptr);
        }
        ASSERT_GT(kills.size(), 10u);
        std::size_t halfWritten = 0;
        for (const Left& kill : kills) {
            SCOPED_TRACE("killed before " + kill.moment);
            halfWritten += kill.tree != before ? 1 : 0;
            test::TestRegistry registry;
            registry.Restore(kill.tree);
            WriteFolder(scratch.Folder(), kill.records);
            InstanceLock lock(scratch.LockName(), 0);
            UndoRecords records(platform::SystemFiles(), scratch.Place());
            const std::vector<RecoveredStep> recovered =
                LayoutSteps(lock, registry.Store(), platform::SystemFiles(), records)
                    .RecoverKilledSteps();
            EXPECT_EQ(test::Differences(before, registry.DumpAll(kHostTree)),
                      std::vector<std::string>{});
            // A record killed while it was written came before any registry write: it is
            // set aside, with a word, never applied.
            FolderBytes left = ReadFolder(scratch.Folder());
            std::erase_if(left,
                          [](const auto& entry) { return entry.first.ends_with(".abgelehnt"); });
            const bool setAside = left.size() != ReadFolder(scratch.Folder()).size();
            EXPECT_EQ(setAside,
                      recovered.size() == 1 && recovered[0].how == RecoveredStep::How::SetAside);
            EXPECT_TRUE(!setAside || kill.tree == before);
            EXPECT_EQ(Names(left), Names(recordsBefore));
            if (HasFailure()) {
                return;
            }
        }
        EXPECT_GT(halfWritten, 5u) << "no kill came while the registry was half written";
    }
}

}  // namespace
}  // namespace tw
