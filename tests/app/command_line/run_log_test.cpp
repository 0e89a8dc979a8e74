// The log's line: its nine fields, the time with its offset, and fields that hold what
// would split the line. Natively and under Wine.
#include "run_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exit_codes.h"

namespace tw::app {
namespace {

RunLogStamp Stamp(int offsetMinutes) {
    RunLogStamp stamp;
    stamp.year = 2026;
    stamp.month = 3;
    stamp.day = 4;
    stamp.hour = 9;
    stamp.minute = 5;
    stamp.second = 7;
    stamp.offsetMinutes = offsetMinutes;
    stamp.computer = "PC-17";
    stamp.user = "anna";
    return stamp;
}

TEST(RunLogTest, TheTimeIsIso8601WithItsOffset) {
    const struct {
        int offset;
        std::string time;
    } cases[] = {
        {60, "2026-03-04T09:05:07+01:00"},  {120, "2026-03-04T09:05:07+02:00"},
        {0, "2026-03-04T09:05:07+00:00"},   {-300, "2026-03-04T09:05:07-05:00"},
        {330, "2026-03-04T09:05:07+05:30"}, {-570, "2026-03-04T09:05:07-09:30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsoTime(Stamp(c.offset)), c.time);
    }
}

TEST(RunLogTest, FieldsEscapeOnlyWhatWouldSplitTheLineAndThePercentSign) {
    const struct {
        std::string text;
        std::string field;
    } cases[] = {
        {"\\\\server\\vorlagen\\tabelle.twr", "\\\\server\\vorlagen\\tabelle.twr"},
        {"a\tb", "a%09b"},
        {"a\r\nb", "a%0D%0Ab"},
        {"100%", "100%25"},
        {"%09", "%2509"},  // read back as the text "%09", not as a tab
        {std::string("a\0b", 3), "a%00b"},
        {"\x7F\x1F", "%7F%1F"},
        {"Gr\xFC\xDF"
         "e \x80",
         "Gr\xFC\xDF"
         "e \x80"},  // Windows-1252 as it is
        {"\"x\" 'y'", "\"x\" 'y'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunLogField(c.text), c.field);
    }
}

TEST(RunLogTest, ALineHoldsNineFieldsInItsOrder) {
    CommandLineRequest compare;
    compare.action = CommandLineRequest::Action::Compare;
    compare.type = ReportType::Comic;
    compare.fileName = "\\\\server\\v\\Einzel-Comic.twr";
    CommandLineRequest save;
    save.action = CommandLineRequest::Action::Save;
    CommandLineRequest folder;
    folder.action = CommandLineRequest::Action::Load;
    folder.allTypes = true;
    folder.fileName = "v";
    CommandLineRequest listInFolder = folder;
    listInFolder.allTypes = false;
    listInFolder.type = ReportType::List;
    listInFolder.fileName = "v\\Liste.twr";
    const struct {
        TypeRun run;
        std::string line;
    } cases[] = {
        {{compare, {kExitChanges, "Verglichen: ..., 3 \xC4nderungen.", 3}},
         "2026-03-04T09:05:07+01:00\tPC-17\tanna\t/compare\tEinzel-Comic\t"
         "\\\\server\\v\\Einzel-Comic.twr\t3\t3\tVerglichen: ..., 3 \xC4nderungen.\r\n"},
        // The standard stream has no name; a save counts no changes.
        {{save, {kExitDone, "Gespeichert.", std::nullopt}},
         "2026-03-04T09:05:07+01:00\tPC-17\tanna\t/save\tTabelle\t\t0\t\tGespeichert.\r\n"},
        // A type that /type Alle skipped: no exit code, no changes, the line it showed.
        {{listInFolder,
          {kExitDone,
           "Report-Typ Liste \xFC"
           "bersprungen: \"v\\Liste.twr\" nicht gefunden.",
           std::nullopt, true}},
         "2026-03-04T09:05:07+01:00\tPC-17\tanna\t/load\tListe\tv\\Liste.twr\t-\t\t"
         "Report-Typ Liste \xFC"
         "bersprungen: \"v\\Liste.twr\" nicht gefunden.\r\n"},
        {{folder, {kExitFailed, "Im Ordner \"v\" fehlen ...", std::nullopt}},
         "2026-03-04T09:05:07+01:00\tPC-17\tanna\t/load\tAlle\tv\t1\t\t"
         "Im Ordner \"v\" fehlen ...\r\n"},
        // A usage error: what was asked is not known.
        {{CommandLineRequest{}, {kExitUsage, "Unbekannter Schalter \"/x\".", std::nullopt}},
         "2026-03-04T09:05:07+01:00\tPC-17\tanna\t\t\t\t2\t\tUnbekannter Schalter \"/x\".\r\n"},
        // A message that holds a line end and a tab stays one line of nine fields.
        {{compare, {kExitFailed, "Konnte Daten f\xFCr 'a\r\n\tb' nicht setzen.", std::nullopt}},
         "2026-03-04T09:05:07+01:00\tPC-17\tanna\t/compare\tEinzel-Comic\t"
         "\\\\server\\v\\Einzel-Comic.twr\t1\t\tKonnte Daten f\xFCr 'a%0D%0A%09b' nicht "
         "setzen.\r\n"},
    };
    for (const auto& c : cases) {
        const std::string line = RunLogLine(Stamp(60), c.run);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 8);
        EXPECT_EQ(line.find('\n'), line.size() - 1);
    }
}

}  // namespace
}  // namespace tw::app
