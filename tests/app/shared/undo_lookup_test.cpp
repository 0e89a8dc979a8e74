// What the window looks up in the undo records: whether Rückgängig has something to undo,
// and which load's state an undo brought back. Records in a scratch folder.
#include "undo_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "record_scratch.h"
#include "temp_folder.h"

namespace tw::app {
namespace {

class HasStepToUndoTest : public ::testing::Test {
  protected:
    // A record of `type`, marked as given.
    std::string Record(ReportType type, RecordState state) {
        std::unique_ptr<OpenRecord> record =
            records_.Create(lock_, type, RecordAction::Load, "vorlage.twr", {});
        const std::string name = record->Name();
        record->Mark(state);
        return name;
    }

    tw::test::RecordScratch scratch_;
    InstanceLock lock_{scratch_.LockName(), 0};
    UndoRecords records_{platform::SystemFiles(), scratch_.Place()};
};

TEST_F(HasStepToUndoTest, OnlyARecordOfTheChosenTypeThatIsNotPutBackCounts) {
    EXPECT_FALSE(HasStepToUndo(records_, ReportType::Table)) << "no folder yet";
    Record(ReportType::List, RecordState::Finished);
    EXPECT_FALSE(HasStepToUndo(records_, ReportType::Table));
    EXPECT_TRUE(HasStepToUndo(records_, ReportType::List));
    // A record put back whose removal failed is passed over, to the one before it.
    Record(ReportType::List, RecordState::RolledBack);
    EXPECT_TRUE(HasStepToUndo(records_, ReportType::List));
    Record(ReportType::Table, RecordState::RolledBack);
    EXPECT_FALSE(HasStepToUndo(records_, ReportType::Table));
}

// A record that cannot be read stands in the way of every undo: the button stays
// enabled, so that a click names it.
TEST_F(HasStepToUndoTest, ARecordThatCannotBeReadLeavesTheButtonToSayWhy) {
    Record(ReportType::Comic, RecordState::Finished);
    tw::test::WriteFileBytes(scratch_.InFolder("Einzel-Comic_000002_2024-05-01_09-05-07.twu"),
                             "kein Datensatz\r\n");
    EXPECT_TRUE(HasStepToUndo(records_, ReportType::Comic));
}

TEST_F(HasStepToUndoTest, NoFolderToBeNamedOrListedHasNothingToUndo) {
    UndoRecords nowhere(platform::SystemFiles(),
                        RecordPlace{[]() -> std::string { throw ERecordError("kein Ordner"); },
                                    [] { return tw::test::kMay1st; }});
    EXPECT_FALSE(HasStepToUndo(nowhere, ReportType::Table));

    // The records' folder is a file: it cannot be listed.
    std::filesystem::create_directories(scratch_.AppData().Path() / "TW-ReportDef-Saver");
    tw::test::WriteFileBytes(scratch_.Folder(), "");
    EXPECT_FALSE(HasStepToUndo(records_, ReportType::Table));
}

// Records by name, as TraceUndone reads them; a name missing is a record gone.
class Headers {
  public:
    void Add(const std::string& name, RecordAction action, const std::string& source) {
        UndoRecordHeader header;
        header.action = action;
        header.source = source;
        header.state = RecordState::Finished;
        headers_[name] = header;
    }
    UndoRecordHeader operator()(const std::string& name) const {
        const auto found = headers_.find(name);
        if (found == headers_.end()) {
            throw ERecordError("Sicherung \"" + name + "\": Datei nicht gefunden");
        }
        return found->second;
    }

  private:
    std::map<std::string, UndoRecordHeader> headers_;
};

TEST(TraceUndoneTest, EachUndoUndoneTurnsBeforeIntoAfterAndBack) {
    Headers headers;
    headers.Add("1.twu", RecordAction::Load, "C:\\Vorlage.twr");
    headers.Add("2.twu", RecordAction::Undo, "1.twu");
    headers.Add("3.twu", RecordAction::Undo, "2.twu");
    headers.Add("4.twu", RecordAction::Load, "");
    headers.Add("5.twu", RecordAction::Undo, "fehlt.twu");
    headers.Add("6.twu", RecordAction::Undo, "6.twu");  // no record names itself; still ends
    const struct {
        const char* record;
        std::optional<UndoneLoad> undone;
    } cases[] = {
        {"1.twu", UndoneLoad{true, "C:\\Vorlage.twr"}},
        {"2.twu", UndoneLoad{false, "C:\\Vorlage.twr"}},
        {"3.twu", UndoneLoad{true, "C:\\Vorlage.twr"}},
        {"4.twu", UndoneLoad{true, ""}},
        {"5.twu", std::nullopt},
        {"6.twu", std::nullopt},
        {"fehlt.twu", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<UndoneLoad> traced = TraceUndone(c.record, headers);
        ASSERT_EQ(traced.has_value(), c.undone.has_value()) << c.record;
        if (traced) {
            EXPECT_EQ(traced->before, c.undone->before) << c.record;
            EXPECT_EQ(traced->source, c.undone->source) << c.record;
        }
    }
}

}  // namespace
}  // namespace tw::app
