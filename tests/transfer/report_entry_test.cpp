// The entry line: how a line is taken apart (no checks, no escaping, nothing trimmed)
// and how it is composed.
#include "report_entry.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "entry_line_fields.h"
#include "entry_line_reference.h"
#include "temp_folder.h"
#include "text_file.h"

namespace tw {
namespace {

using namespace std::string_literals;

// The eight fields in the order of the line.
std::vector<std::string> LineFields(const ReportEntry& e) {
    return {e.Position, e.FieldKey, e.Flag, e.Bold, e.Caption, e.ColWidth, e.Font, e.FontSize};
}

struct ParseCase {
    const char* name;
    std::string line;
    std::vector<std::string>
        fields;  // Position, FieldKey, Flag, Bold, Caption, ColWidth, Font, FontSize
    std::string propertiesValue;
};

const std::vector<std::string> kNoFields(8);

const ParseCase kParseCases[] = {
    {"well formed",
     R"("0","Abc","1","0","Name","2","Comic Sans MS","8")",
     {"0", "Abc", "1", "0", "Name", "2", "Comic Sans MS", "8"},
     "Abc-1"},
    {"empty line", "", kNoFields, "-"},
    {"one double quote", "\"", kNoFields, "-"},
    {"two double quotes", "\"\"", kNoFields, "-"},
    {"eight empty fields", R"("","","","","","","","")", kNoFields, "-"},
    {"three fields", R"("0","Abc","1")", {"0", "Abc", "", "", "", "", "", "1"}, "Abc-"},
    {"one field", R"("7")", {"", "", "", "", "", "", "", "7"}, "-"},
    {"no quotes at all",
     "0,Abc,1,0,Name,2,Arial,8",
     {"", "", "", "", "", "", "", ",Abc,1,0,Name,2,Arial,"},
     "-"},
    {"caption holding the separator",
     R"("0","K","1","0","a","b","2","Arial","8")",
     {"0", "K", "1", "0", "a", "b", "2", R"(Arial","8)"},
     "K-1"},
    {"caption ending in quote and comma",
     R"("0","K","1","0","a",","2","Arial","8")",
     {"0", "K", "1", "0", "a", R"(,"2)", "Arial", "8"},
     "K-1"},
    {"quoted words in a caption",
     R"("1","K","x","1","Der "Held" selbst","2","Arial","8")",
     {"1", "K", "x", "1", R"(Der "Held" selbst)", "2", "Arial", "8"},
     "K-x"},
    {"blanks behind the closing quote",
     R"("0","K","1","0","N","2","Arial","8"  )",
     {"0", "K", "1", "0", "N", "2", "Arial", "8\" "},
     "K-1"},
    {"UTF-8 byte-order mark",
     "\xEF\xBB\xBF"
     R"("0","K","1","0","N","2","Arial","8")",
     {"\xBB\xBF\"0", "K", "1", "0", "N", "2", "Arial", "8"},
     "K-1"},
    {"NUL in the flag field",
     "\"0\",\"Abc\",\"1\0x\",\"0\",\"N\",\"2\",\"Arial\",\"8\""s,
     {"0", "Abc", "", "", "", "", "", "1\0x\",\"0\",\"N\",\"2\",\"Arial\",\"8"s},
     "Abc-"},
    {"Windows-1252 bytes pass unchanged",
     "\"3\",\"Stra\xDF"
     "e\",\"\xFC\",\"0\",\"Gr\xF6\xDF"
     "e\",\"2\",\"Arial\",\"8\"",
     {"3",
      "Stra\xDF"
      "e",
      "\xFC", "0",
      "Gr\xF6\xDF"
      "e",
      "2", "Arial", "8"},
     "Stra\xDF"
     "e-\xFC"},
};

TEST(ParseEntryLineTest, TakesTheLineApartWithoutChecks) {
    for (const auto& c : kParseCases) {
        ReportEntry entry;
        ParseEntryLine(c.line, entry);
        EXPECT_EQ(LineFields(entry), c.fields) << c.name;
        EXPECT_EQ(entry.PropertiesValue, c.propertiesValue) << c.name;
    }
}

TEST(ParseEntryLineTest, SetsEveryFieldAgainForEachLine) {
    ReportEntry entry;
    ParseEntryLine(R"("0","Abc","1","0","Name","2","Arial","8")", entry);
    ParseEntryLine(R"("5")", entry);
    EXPECT_EQ(LineFields(entry), (std::vector<std::string>{"", "", "", "", "", "", "", "5"}));
    EXPECT_EQ(entry.PropertiesValue, "-");
}

// A line handed over from one of the entry's own fields parses as a copy of it would.
TEST(ParseEntryLineTest, TakesApartALineThatLiesInTheEntryItself) {
    const std::string line = R"("1","Key","x","0","Caption long enough for the heap","2","F","8")";
    ReportEntry expected;
    ParseEntryLine(line, expected);
    ReportEntry entry;
    for (std::string ReportEntry::*field :
         {&ReportEntry::Caption, &ReportEntry::Position, &ReportEntry::FontSize}) {
        entry.*field = line;
        ParseEntryLine(entry.*field, entry);
        EXPECT_EQ(LineFields(entry), LineFields(expected));
        EXPECT_EQ(entry.PropertiesValue, expected.PropertiesValue);
    }
}

// Shift_JIS lead bytes, standing in for a double-byte ANSI code page.
bool IsShiftJisLeadByte(unsigned char byte) noexcept {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

TEST(FindSeparatorTest, UnderADoubleByteCodePageAMatchBeginsWithACharacter) {
    struct Case {
        std::string text;
        std::size_t singleByte, doubleByte;  // npos: none
    } const cases[] = {
        {R"(a","b)", 1, 1},
        {"\x81"
         R"(","b)",
         1, std::string::npos},  // the quote is the lead byte's second byte
        {"\x81x"
         R"(","b)",
         2, 2},  // a whole character in front of it
        {"\x81\x81"
         R"(","b)",
         2, 2},  // the second \x81 is a second byte
        {"\x81"
         R"(",","b)",
         1, 3},  // the next separator counts instead
        {R"(",)", std::string::npos, std::string::npos},
        {"", std::string::npos, std::string::npos},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindSeparator(c.text, kFieldSeparator, nullptr), c.singleByte) << c.text;
        EXPECT_EQ(FindSeparator(c.text, kFieldSeparator, IsShiftJisLeadByte), c.doubleByte)
            << c.text;
    }
}

// The one-pass search looks at 16 places a step and ends at the first NUL: lines of
// every length up to several steps, thick with quotes, commas, NULs and lead bytes, so
// that separators and NULs fall on every place of a step and across steps, and
// separators overlap. Each is taken apart as the plain rules take it apart.
TEST(FindEntryLineFieldsTest, AgreesWithThePlainRulesWhereverSeparatorsAndNulsFall) {
    std::mt19937 random(1215);
    const std::string alphabet = std::string(R"(",","a)") + "\x81" + '\0';
    const std::string separator(kFieldSeparator);
    for (int n = 0; n < 20000; ++n) {
        std::string line;
        const std::size_t length = random() % 80;
        while (line.size() < length) {
            // Whole separators half of the time, so that lines have their fields.
            line += random() % 2 ? separator
                                 : std::string(1, alphabet[random() % (alphabet.size() - 1)]);
        }
        if (random() % 4 == 0 && !line.empty()) {
            line[random() % line.size()] = '\0';
        }
        for (const LeadByteTest leadBytes : {LeadByteTest{nullptr}, &IsShiftJisLeadByte}) {
            const EntryLineFields fields = FindEntryLineFields(line, leadBytes);
            std::vector<std::string> found;
            for (const FieldSpan& field : fields) {
                found.emplace_back(field.In(line));
            }
            const auto expected = test::ReferenceEntryLineFields(line, leadBytes);
            ASSERT_EQ(found, std::vector<std::string>(expected.begin(), expected.end()))
                << "line of " << line.size() << " bytes, "
                << (leadBytes ? "double-byte" : "single-byte") << " code page";
        }
    }
}

TEST(SplitFieldTest, HeadAndRemainder) {
    struct Case {
        std::string text, head, remainder;
    } const cases[] = {
        {R"(a","b","c)", "a", R"(b","c)"},
        {R"(a",")", "a", ""},
        {R"(",")", "", ""},
        {"abc", "", "abc"},  // no separator: everything goes on in the remainder
        {"", "", ""},
        {"a\0\",\"b"s, "", "a\0\",\"b"s},  // not found behind a NUL
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        std::string remainder = "old";
        SplitField(text, kFieldSeparator, remainder);
        EXPECT_EQ(text, c.head) << c.text;
        EXPECT_EQ(remainder, c.remainder) << c.text;
    }
}

TEST(SplitSlotTextTest, SplitsAtTheFirstHyphen) {
    struct Case {
        const char* slotText;
        const char* fieldKey;
        const char* flag;
    } const cases[] = {
        {"Abc-1", "Abc", "1"}, {"Abc-10", "Abc", "1"}, {"Abc-Def-1", "Abc", "D"},
        {"Abc", "", "A"},      {"Abc-", "Abc", ""},    {"-1", "", "1"},
        {"", "", ""},          {"-", "", ""},
    };
    for (const auto& c : cases) {
        std::string fieldKey = "old", flag = "old";
        SplitSlotText(c.slotText, fieldKey, flag);
        EXPECT_EQ(fieldKey, c.fieldKey) << c.slotText;
        EXPECT_EQ(flag, c.flag) << c.slotText;
    }
}

std::string ComposeToBytes(const ReportEntry& entry) {
    test::TempFolder folder;
    const std::string name = folder / "line.twr";
    TextFile file;
    file.Bind(name);
    file.OpenForWriting();
    WriteEntryLine(file, entry);
    file.Close();
    file.IOTest();
    return test::ReadFileBytes(name);
}

TEST(WriteEntryLineTest, QuotesAndJoinsTheEightFields) {
    ReportEntry entry;
    entry.Position = "3";
    entry.FieldKey = "Abc";
    entry.Flag = "1";
    entry.Bold = "1";
    entry.Caption =
        "Gr\xF6\xDF"
        "e \"x\"";
    entry.ColWidth = "2";
    entry.Font = "Comic Sans MS";
    entry.FontSize = "8";
    entry.PropertiesValue = "not written";
    EXPECT_EQ(ComposeToBytes(entry),
              "\"3\",\"Abc\",\"1\",\"1\",\"Gr\xF6\xDF"
              "e \"x\"\",\"2\",\"Comic Sans MS\",\"8\"\r\n");
}

// A composed line gives its fields back when none of the first seven holds the
// separator, ends in a quote and a comma, or holds a NUL; FontSize may hold anything.
TEST(WriteEntryLineTest, ParsingAComposedLineGivesTheFieldsBack) {
    std::mt19937 random(20261215);
    const std::string alphabet = "ab-\",\\ \t\xFC\xDF\x80\n";
    auto randomText = [&](bool anyByte) {
        std::string text(random() % 6, ' ');
        for (char& c : text) {
            c = anyByte ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        }
        return text;
    };
    auto safe = [](const std::string& field) {
        return field.find(kFieldSeparator) == std::string::npos &&
               field.find('\0') == std::string::npos &&
               !(field.size() >= 2 && field.compare(field.size() - 2, 2, "\",") == 0);
    };
    int checked = 0;
    while (checked < 300) {
        ReportEntry composed;
        std::string* fields[] = {&composed.Position, &composed.FieldKey, &composed.Flag,
                                 &composed.Bold,     &composed.Caption,  &composed.ColWidth,
                                 &composed.Font};
        bool usable = true;
        for (std::string* field : fields) {
            *field = randomText(false);
            usable = usable && safe(*field);
        }
        composed.FontSize = randomText(true);
        if (!usable) {
            continue;
        }
        ++checked;
        std::string line = ComposeToBytes(composed);
        line.resize(line.size() - 2);  // the line end is not part of the line
        ReportEntry parsed;
        ParseEntryLine(line, parsed);
        ASSERT_EQ(LineFields(parsed), LineFields(composed)) << "line: " << line;
        EXPECT_EQ(parsed.PropertiesValue, composed.FieldKey + "-" + composed.Flag);
    }
}

}  // namespace
}  // namespace tw
