// No report-definition file, however crafted, makes a load write outside the chosen
// report type's key, and no slot text makes a save read outside it. A text too long
// for the registry to take whole fails as a missing key fails: the load stops at the
// write it would have made, the save gives the defaults. Each case compares a dump of
// all of HKEY_CURRENT_USER before and after. Runs against the in-memory store natively
// (which cuts long texts as Wine does) and the real registry under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "exception.h"
#include "line_helpers.h"
#include "report_transfer.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw {
namespace {

using test::kSettings;
using test::kTableKey;
using test::kTableProperties;
using test::Line;

const std::string kTypeKey = kSettings + "Table";  // the key a load may write below

std::string NotSet(const std::string& name) {
    return "Konnte Daten f\xFCr '" + name + "' nicht setzen";
}

// A field key that makes the entry path (type key path + key) exactly `pathLength`
// bytes long: one key name, or key names of 200 characters joined by backslashes.
enum class Shape { OneName, ShortNames };

std::string FieldKeyForPath(std::size_t pathLength, Shape shape) {
    const std::size_t length = pathLength - kTableKey.size();
    if (shape == Shape::OneName) {
        return std::string(length, 'k');
    }
    std::string key;
    while (key.size() < length) {
        key.append(std::min<std::size_t>(length - key.size(), 200), 'k');
        if (key.size() < length) {
            key += '\\';
        }
    }
    return key;
}

// Where Wine, taking a length modulo 65,536, would have put a path of these lengths.
constexpr std::size_t kCutToTheRoot = 65536;
constexpr std::size_t kCutToSoftware = 65536 + 8;
constexpr std::size_t kMiB = 1 << 20;

struct FieldKeyCase {
    const char* label;
    std::size_t pathLength;
    Shape shape;
    bool taken;  // the registry takes the entry path whole
};

// clang-format off
const FieldKeyCase kFieldKeyCases[] = {
    {"PathOf260BytesIsTaken",             260,                           Shape::OneName,    true},
    {"KeyNameOf256CharactersIsRefused",   65 + 256,                      Shape::OneName,    false},
    {"PathCutToTheRoot",                  kCutToTheRoot,                 Shape::OneName,    false},
    {"PathCutToSoftware",                 kCutToSoftware,                Shape::OneName,    false},
    {"PathCutToSoftwareOfShortNames",     kCutToSoftware,                Shape::ShortNames, false},
    {"PathCutBelowTheTypeKey",            65536 + 75,                    Shape::ShortNames, false},
    {"PathOf1MiBCutToTheTypeKey",         kMiB + 65,                     Shape::OneName,    false},
    {"PathOf1MiBOfShortNames",            kMiB + 65,                     Shape::ShortNames, false},
};
// clang-format on

void PrintTo(const FieldKeyCase& c, std::ostream* out) {
    *out << c.label;
}

struct PositionCase {
    const char* label;
    std::string position;
    bool taken;
};

const PositionCase kPositionCases[] = {
    {"NameOf16383CharactersIsTaken", std::string(16383, 'P'), true},
    {"NameOf16384CharactersIsRefused", std::string(16384, 'P'), false},
    // Cut to its length modulo 65,536, this name would be "P".
    {"NameCutToOneCharacter", "P" + std::string(65536, 'x'), false},
    {"NameOf1MiB", std::string(kMiB, 'P'), false},
};

void PrintTo(const PositionCase& c, std::ostream* out) {
    *out << c.label;
}

// Values with the attribute names in every key a cut path could reach: the root, its
// "Software" and the type key itself. A load must not change them, a save must not
// read them. Removed again at the end (the root is outside the settings tree).
class ContainmentTest : public ::testing::Test {
  protected:
    ContainmentTest() {
        registry.CreateKey(kTableProperties);
        for (const std::string& key : kDecoyKeys) {
            for (const char* name : {"Bold", "Caption", "ColWidth", "Font", "FontSize"}) {
                registry.SetString(key, name, "decoy");
            }
        }
        before = registry.DumpAll();
    }
    ~ContainmentTest() override {
        for (const std::string& key : {std::string(), std::string("Software")}) {
            for (const char* name : {"Bold", "Caption", "ColWidth", "Font", "FontSize"}) {
                registry.RemoveValue(key, name);
            }
        }
    }

    // The message the load stops with; empty when it succeeds.
    std::string LoadMessage(const std::string& bytes) {
        test::WriteFileBytes(file, bytes);
        try {
            transfer.Load(file, ReportType::Table);
        } catch (const Exception& e) {
            return e.Message();
        }
        return {};
    }

    void ExpectNothingChangedOutsideTheTypeKey() {
        EXPECT_EQ(test::ChangesOutside(before, registry.DumpAll(), kTypeKey),
                  std::vector<std::string>{});
    }

    void ExpectTheTypeKeysOwnValuesUnchanged() {
        EXPECT_EQ(registry.DumpAll()[kTypeKey], before[kTypeKey]);
    }

    const std::vector<std::string> kDecoyKeys = {"", "Software", kTypeKey};
    test::TestRegistry registry;
    test::TempFolder folder;
    std::string file = folder / "crafted.twr";
    ReportTransfer transfer{registry.Store()};
    test::RegistryDump before;
};

class FieldKeyContainment : public ContainmentTest,
                            public testing::WithParamInterface<FieldKeyCase> {};

TEST_P(FieldKeyContainment, LoadStopsAtBoldAfterTheSlotWhereTheKeyCannotBeTakenWhole) {
    const FieldKeyCase& c = GetParam();
    const std::string fieldKey = FieldKeyForPath(c.pathLength, c.shape);
    ASSERT_EQ((kTableKey + fieldKey).size(), c.pathLength);

    EXPECT_EQ(LoadMessage(Line({"0", fieldKey, "1", "1", "Titel", "3", "Arial", "9"})),
              c.taken ? "" : NotSet("Bold"));

    EXPECT_EQ(registry.GetString(kTableProperties, "0"), fieldKey + "-1");
    if (c.taken) {  // (a longer path would reach the registry cut short here too)
        EXPECT_EQ(registry.GetString(kTableKey + fieldKey, "Caption"), "Titel");
    }
    ExpectNothingChangedOutsideTheTypeKey();
    ExpectTheTypeKeysOwnValuesUnchanged();
}

TEST_P(FieldKeyContainment, SaveGivesTheDefaultsWhereTheKeyCannotBeTakenWhole) {
    const FieldKeyCase& c = GetParam();
    const std::string fieldKey = FieldKeyForPath(c.pathLength, c.shape);
    registry.SetString(kTableProperties, "0", fieldKey + "-1");
    if (c.taken) {
        registry.SetString(kTableKey + fieldKey, "Caption", "Titel");
    }
    before = registry.DumpAll();

    transfer.Save(file, ReportType::Table);

    const std::vector<std::string> lines = test::Lines(test::ReadFileBytes(file));
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[0],
              Line({"0", fieldKey, "1", "0", c.taken ? "Titel" : "", "2", "Comic Sans MS", "8"}));
    EXPECT_EQ(registry.DumpAll(), before) << "a save changes nothing in the registry";
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldKeyContainment, testing::ValuesIn(kFieldKeyCases),
                         [](const auto& info) { return std::string(info.param.label); });

class PositionContainment : public ContainmentTest,
                            public testing::WithParamInterface<PositionCase> {};

TEST_P(PositionContainment, LoadStopsAtTheSlotWhereThePositionCannotBeTakenWhole) {
    const PositionCase& c = GetParam();
    EXPECT_EQ(LoadMessage(Line({c.position, "Abc", "1", "1", "Titel", "3", "Arial", "9"})),
              c.taken ? "" : NotSet(c.position));
    if (c.taken) {
        EXPECT_EQ(registry.GetString(kTableProperties, c.position), "Abc-1");
    } else {
        EXPECT_EQ(registry.DumpAll(), before) << "the slot is the line's first write";
    }
    ExpectNothingChangedOutsideTheTypeKey();
}

INSTANTIATE_TEST_SUITE_P(Cases, PositionContainment, testing::ValuesIn(kPositionCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Field keys that name keys in unusual ways: whatever key each names, it lies below
// the type key or is the type key itself.
TEST_F(ContainmentTest, CraftedKeyNamesStayBelowTheTypeKey) {
    const std::string crafted[] = {
        "..",
        "..\\..\\..\\..\\..\\..\\Outside",
        "Abc\\..\\..\\Outside",
        ".\\Dot",
        "\\Leading",
        "\\\\\\DoubledLeading",
        "Doubled\\\\Inner",
        "Trailing\\",
        std::string("Nul\0\\..\\Outside", 15),
        std::string("\0..\\Outside", 11),
        "/Slash/..",
        "C:\\Outside",
        "HKEY_CURRENT_USER\\Software",
        "%USERPROFILE%",
        std::string(195, 'k'),  // the entry path is 260 bytes, the longest Wine takes
    };
    std::string bytes;
    for (std::size_t i = 0; i < std::size(crafted); ++i) {
        bytes += Line({std::to_string(i), crafted[i], "1", "1", "x", "3", "Arial", "9"});
    }
    // Last, a key that Wine would cut to the type key itself: the load stops there.
    bytes +=
        Line({"99", FieldKeyForPath(kMiB + 65, Shape::OneName), "1", "1", "x", "3", "Arial", "9"});
    EXPECT_EQ(LoadMessage(bytes), NotSet("Bold"));
    EXPECT_EQ(registry.GetString(kTableProperties, "14"), std::string(195, 'k') + "-1");
    ExpectNothingChangedOutsideTheTypeKey();
}

}  // namespace
}  // namespace tw
