// /create: a load or a comparison for a user whose host never made the report type's
// properties key. The load makes it (and the missing keys above it), its undo removes
// what it made from the report type's key down and leaves the keys above, which hold
// other settings of the host; without /create, or where the load would fail, nothing is
// made. Natively against the in-memory registry, under Wine against the real one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "exception.h"
#include "layout_steps.h"
#include "line_helpers.h"
#include "load_comparison.h"
#include "record_scratch.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw {
namespace {

using test::kSettings;
using test::kTableKey;
using test::kTableProperties;
using test::Line;

const std::string kHostTree = "Software\\VB and VBA Program Settings";
const std::string kLayout = Line({"0", "Nummer", "1", "1", "Nr.", "4", "Arial", "8"}) +
                            Line({"1", "Titel", "0", "0", "Titel", "30", "Arial", "10"});

class CreatePropertiesTest : public ::testing::Test {
  protected:
    CreatePropertiesTest() { test::WriteFileBytes(file_, kLayout); }

    StepResult Load(PropertiesKey propertiesKey) {
        return steps_.Load(file_, ReportType::Table, RecordPolicy::Required, propertiesKey);
    }
    std::optional<std::string> LoadFailure(PropertiesKey propertiesKey) {
        try {
            Load(propertiesKey);
        } catch (const Exception& e) {
            return e.Message();
        }
        return std::nullopt;
    }

    test::TestRegistry registry_;
    test::RecordScratch scratch_;
    test::TempFolder other_;
    std::string file_ = other_ / "standard.twr";
    InstanceLock lock_{scratch_.LockName(), 0};
    UndoRecords records_{platform::SystemFiles(), scratch_.Place()};
    LayoutSteps steps_{lock_, registry_.Store(), platform::SystemFiles(), records_};
};

TEST_F(CreatePropertiesTest, ALoadMakesTheKeysAndItsUndoRemovesThemFromTheTypesKeyDown) {
    const StepResult loaded = Load(PropertiesKey::CreateWhereMissing);
    EXPECT_EQ(registry_.GetString(kTableProperties, "0"), "Nummer-1");
    EXPECT_EQ(registry_.GetString(kTableKey + "Titel", "ColWidth"), "30");
    // The type's key and its properties key, 2 slots, 2 entry keys of 5 values each.
    EXPECT_EQ(loaded.changes, 2u + 2u + 2u + 10u);

    steps_.Undo(ReportType::Table, RecordPolicy::Required);
    EXPECT_FALSE(registry_.KeyExists(kTableKey.substr(0, kTableKey.size() - 1)));
    // The keys above it stay, empty: other programs' settings live there too.
    const std::string settings = kSettings.substr(0, kSettings.size() - 1);
    EXPECT_TRUE(registry_.KeyExists(settings));
    EXPECT_EQ(registry_.DumpAll(kHostTree).size(), 4u);  // down to "Settings", no value
    EXPECT_TRUE(registry_.DumpAll(settings).begin()->second.empty());
}

TEST_F(CreatePropertiesTest, WhereTheTypesKeyExistsOnlyThePropertiesKeyIsMadeAndTakenBack) {
    registry_.SetString(kTableKey + "Eigenes", "Caption", "vom Benutzer");
    const test::RegistryDump before = registry_.DumpAll(kHostTree);
    Load(PropertiesKey::CreateWhereMissing);
    EXPECT_TRUE(registry_.KeyExists(kTableProperties));
    steps_.Undo(ReportType::Table, RecordPolicy::Required);
    EXPECT_EQ(test::Differences(before, registry_.DumpAll(kHostTree)), std::vector<std::string>{});
}

TEST_F(CreatePropertiesTest, WithoutCreateOrWhereTheLoadWouldFailNothingIsMade) {
    EXPECT_EQ(LoadFailure(PropertiesKey::MustExist), "Konnte Daten für '0' nicht setzen");
    EXPECT_FALSE(registry_.KeyExists(kHostTree));

    // A line the registry cannot take: the rehearsal fails before anything is written.
    test::WriteFileBytes(file_, kLayout + Line({"2", std::string(300, 'K'), "1"}));
    EXPECT_EQ(LoadFailure(PropertiesKey::CreateWhereMissing),
              "Konnte Daten für 'Bold' nicht setzen");
    EXPECT_FALSE(registry_.KeyExists(kHostTree));
    EXPECT_FALSE(records_.NewestToUndo(ReportType::Table));  // and no record kept
}

TEST_F(CreatePropertiesTest, AComparisonTellsTheKeysTheLoadWouldMake) {
    std::vector<std::string> lines;
    CompareLoad(registry_.Store(), platform::SystemFiles(), file_, ReportType::Table, lines,
                PropertiesKey::CreateWhereMissing);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Schlüssel \"\": neu");
    EXPECT_EQ(lines[1], "Schlüssel \"Properties\": neu");
    EXPECT_EQ(lines[2], "Wert \"Properties\" \"0\": (fehlt) -> \"Nummer-1\"");
    EXPECT_EQ(lines.size(), 2u + 2u + 2u + 10u);
    EXPECT_FALSE(registry_.KeyExists(kHostTree));

    lines.clear();
    try {
        CompareLoad(registry_.Store(), platform::SystemFiles(), file_, ReportType::Table, lines);
        ADD_FAILURE() << "a comparison without /create fails as the load would";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Konnte Daten für '0' nicht setzen");
    }
}

}  // namespace
}  // namespace tw
