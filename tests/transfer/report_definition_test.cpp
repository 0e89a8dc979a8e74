// A file that is no layout file of this program is refused before anything is written,
// by the load and by /compare alike; a file with one entry line among others, an empty
// one and every saved one load as the plain load loads them. Natively against the
// in-memory registry, under Wine against the real one.
#include "report_definition.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "exception.h"
#include "layout_steps.h"
#include "line_helpers.h"
#include "load_comparison.h"
#include "record_scratch.h"
#include "report_transfer.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw {
namespace {

using test::Line;

TEST(EntryLineTest, ALineCountsWhereItHasEightQuotedFieldsAndASlotFrom0To37) {
    const struct {
        const char* line;
        bool entry;
    } cases[] = {
        {R"("0","Nummer","1","1","Nr.","4","Arial","8")", true},
        {R"("37","","","0","","0","Arial","8")", true},
        {R"("07","Jahr","0","0","Jahr","5","Arial","8")", true},  // a leading zero
        // A caption holding the separator: more than seven of them.
        {R"("4","Zeichner","0","0","a","b","15","Arial","8")", true},
        {R"("","","","","","","","")", false},  // no slot
        {R"("38","Nummer","1","1","Nr.","4","Arial","8")", false},
        {R"("-1","Nummer","1","1","Nr.","4","Arial","8")", false},
        {R"("1a","Nummer","1","1","Nr.","4","Arial","8")", false},
        {R"("100","Nummer","1","1","Nr.","4","Arial","8")", false},
        {R"("0","Nummer","1","1","Nr.","4","Arial")", false},     // seven fields
        {R"("0","Nummer","1","1","Nr.","4","Arial","8)", false},  // no closing quote
        {R"(0","Nummer","1","1","Nr.","4","Arial","8")", false},  // no opening quote
        {R"("0","Nummer","1","1","Nr.","4","Arial",")", false},   // the quote ends the separator
        {R"("0","Nummer","1","1","Nr.","4","Arial","8" )", false},
        {"Hallo Welt", false},
        {"\"", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsEntryLine(c.line), c.entry) << c.line;
    }
}

TEST(EntryLineTest, ANulEndsTheSearchForSeparatorsAsInTheLoad) {
    using namespace std::string_literals;
    EXPECT_FALSE(IsEntryLine("\"0\",\"Nummer\0\",\"1\",\"1\",\"Nr.\",\"4\",\"Arial\",\"8\""s));
    EXPECT_TRUE(IsEntryLine("\"0\",\"Nummer\",\"1\",\"1\",\"Nr.\",\"4\",\"Arial\",\"8\0\""s));
}

const std::string kHostTree = "Software\\VB and VBA Program Settings";

// What one file comes to, by the load's step and by /compare, from the host's table
// layout; or, for a type that is not set up, from none.
struct Outcome {
    std::optional<std::string> loadFailure;
    std::optional<std::string> compareFailure;
    std::vector<std::string> compareLines;
    test::RegistryDump after;
    bool recordKept = false;
    std::string file;
};

Outcome LoadByStep(const std::string& bytes, bool setUp) {
    test::TestRegistry registry;
    if (setUp) {
        test::StoreTableLayout(registry);
    }
    test::TempFolder folder;
    const std::string file = folder / "datei.twr";
    test::WriteFileBytes(file, bytes);
    Outcome outcome;
    outcome.file = file;
    try {
        CompareLoad(registry.Store(), platform::SystemFiles(), file, ReportType::Table,
                    outcome.compareLines);
    } catch (const Exception& e) {
        outcome.compareFailure = e.Message();
    }
    test::RecordScratch scratch;
    const InstanceLock lock(scratch.LockName(), 0);
    UndoRecords records(platform::SystemFiles(), scratch.Place());
    LayoutSteps steps(lock, registry.Store(), platform::SystemFiles(), records);
    try {
        outcome.recordKept =
            steps.Load(file, ReportType::Table, RecordPolicy::Required).record.has_value();
    } catch (const Exception& e) {
        outcome.loadFailure = e.Message();
    }
    outcome.after = registry.DumpAll(kHostTree);
    return outcome;
}

// The plain load, line by line into the registry, as the host's own loads.
Outcome LoadPlainly(const std::string& bytes, bool setUp) {
    test::TestRegistry registry;
    if (setUp) {
        test::StoreTableLayout(registry);
    }
    test::TempFolder folder;
    const std::string file = folder / "datei.twr";
    test::WriteFileBytes(file, bytes);
    Outcome outcome;
    try {
        ReportTransfer(registry.Store()).Load(file, ReportType::Table);
    } catch (const Exception& e) {
        outcome.loadFailure = e.Message();
    }
    outcome.after = registry.DumpAll(kHostTree);
    return outcome;
}

test::RegistryDump Untouched(bool setUp) {
    test::TestRegistry registry;
    if (setUp) {
        test::StoreTableLayout(registry);
    }
    return registry.DumpAll(kHostTree);
}

std::string SavedTableLayout() {
    test::TestRegistry registry;
    test::StoreTableLayout(registry);
    test::TempFolder folder;
    const std::string file = folder / "gespeichert.twr";
    ReportTransfer(registry.Store()).Save(file, ReportType::Table);
    return test::ReadFileBytes(file);
}

// The text of an undo record, as a load keeps it.
std::string AnUndoRecord() {
    test::TestRegistry registry;
    test::StoreTableLayout(registry);
    test::TempFolder folder;
    const std::string file = folder / "laden.twr";
    test::WriteFileBytes(file, Line({"0", "Neu", "1", "1", "Neu", "9", "Arial", "8"}));
    test::RecordScratch scratch;
    const InstanceLock lock(scratch.LockName(), 0);
    UndoRecords records(platform::SystemFiles(), scratch.Place());
    LayoutSteps steps(lock, registry.Store(), platform::SystemFiles(), records);
    return test::ReadFileBytes(*steps.Load(file, ReportType::Table, RecordPolicy::Required).record);
}

TEST(ReportDefinitionTest, AFileWithoutAnEntryLineIsRefusedAndAnyOtherLoadsAsBefore) {
    const std::string junk = "Hallo Welt\r\n";
    const std::string good = Line({"2", "Serie", "1", "1", "Reihe", "22", "Arial", "9"});
    const std::string undoRecord = AnUndoRecord();
    ASSERT_FALSE(undoRecord.empty());
    const struct {
        const char* name;
        std::string bytes;
        bool setUp;  // the table layout is there
        bool refused;
    } cases[] = {
        {"Hallo Welt", "Hallo Welt", true, true},
        {"Hallo Welt, type not set up", "Hallo Welt\r\n", false, true},
        {"an undo record", undoRecord, true, true},
        {"junk around a slot 38", junk + Line({"38", "A", "1", "1", "A", "1", "Arial", "8"}), true,
         true},
        {"one entry line among junk", junk + good + junk, true, false},
        {"the entry line last, type not set up", junk + junk + good, false, false},
        {"an empty file", "", true, false},
        {"a saved layout", SavedTableLayout(), true, false},
        {"a saved layout, type not set up", SavedTableLayout(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome step = LoadByStep(c.bytes, c.setUp);
        if (c.refused) {
            EXPECT_EQ(step.loadFailure,
                      "\"" + step.file + "\" ist keine Layout-Datei dieses Programms");
            EXPECT_EQ(step.compareFailure, step.loadFailure);
            EXPECT_EQ(step.compareLines, std::vector<std::string>{});
            EXPECT_FALSE(step.recordKept);
            EXPECT_EQ(test::Differences(Untouched(c.setUp), step.after),
                      std::vector<std::string>{});
            continue;
        }
        const Outcome plain = LoadPlainly(c.bytes, c.setUp);
        EXPECT_EQ(step.loadFailure, plain.loadFailure);
        EXPECT_EQ(step.compareFailure, plain.loadFailure);
        EXPECT_EQ(test::Differences(plain.after, step.after), std::vector<std::string>{});
    }
}

TEST(ReportDefinitionTest, StandardInputIsNamedAsSuch) {
    EXPECT_EQ(ENotReportDefinition("").Message(),
              "Die Standardeingabe ist keine Layout-Datei dieses Programms");
    EXPECT_EQ(ENotReportDefinition("C:\\A\\b.txt").Message(),
              "\"C:\\A\\b.txt\" ist keine Layout-Datei dieses Programms");
}

}  // namespace
}  // namespace tw
