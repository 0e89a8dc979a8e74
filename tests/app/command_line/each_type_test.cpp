// /type Alle: which files each report type takes, what is skipped and said, the
// headings on standard output, and the exit code of the whole. Against a runner of the
// test's own, natively and under Wine.
#include "each_type.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "exit_codes.h"

namespace tw::app {
namespace {

TEST(EachTypeTest, EachTypesFileLiesInTheFolder) {
    const struct {
        std::string folder;
        ReportType type;
        std::string file;
    } cases[] = {
        {"C:\\Vorlagen", ReportType::Table, "C:\\Vorlagen\\Tabelle.twr"},
        {"C:\\Vorlagen\\", ReportType::List, "C:\\Vorlagen\\Liste.twr"},
        {"\\\\server\\v", ReportType::Comic, "\\\\server\\v\\Einzel-Comic.twr"},
        {"/tmp/v/", ReportType::List, "/tmp/v/Liste.twr"},
        {"C:", ReportType::List, "C:Liste.twr"},  // the drive's working folder
        {".", ReportType::Table, ".\\Tabelle.twr"},
        {"Vorlagen", ReportType::Comic, "Vorlagen\\Einzel-Comic.twr"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeFileIn(c.folder, c.type), c.file) << c.folder;
    }
}

// Each run answers with the exit code that the test gave its file; runs are recorded.
class RecordingRunner : public EachTypeRunner {
  public:
    std::set<std::string> existing;
    std::map<std::string, int> exitCodes;  // by file; 0 where not named
    std::vector<std::string> ran;          // each run's file and type
    std::string output;
    std::string error;

    bool FileExists(const std::string& name) override { return existing.count(name) > 0; }
    RunOutcome Run(CommandLineRequest& request) override {
        EXPECT_FALSE(request.allTypes);
        ran.push_back(request.fileName + "|" + std::string(OptionName(request.type)));
        output += "lines of " + request.fileName + "\r\n";
        return RunOutcome{exitCodes[request.fileName], "done", std::nullopt};
    }
    void WriteOutput(std::string_view text) override { output += text; }
    void WriteError(std::string_view text) override { error += text; }
};

CommandLineRequest AllTypes(CommandLineRequest::Action action, std::string folder) {
    CommandLineRequest request;
    request.action = action;
    request.fileName = std::move(folder);
    request.allTypes = true;
    return request;
}

const std::string kTable = "v\\Tabelle.twr";
const std::string kList = "v\\Liste.twr";
const std::string kComic = "v\\Einzel-Comic.twr";

TEST(EachTypeTest, ASaveWritesEveryTypesFileWhateverExists) {
    RecordingRunner runner;
    const std::vector<TypeRun> runs =
        RunEachType(AllTypes(CommandLineRequest::Action::Save, "v"), runner);
    EXPECT_EQ(runner.ran, (std::vector<std::string>{kTable + "|Tabelle", kList + "|Liste",
                                                    kComic + "|Einzel-Comic"}));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].request.fileName, kList);
    EXPECT_EQ(runs[1].request.type, ReportType::List);
    EXPECT_EQ(runner.error, "");
    EXPECT_EQ(WorstExitCode(runs), kExitDone);
}

TEST(EachTypeTest, AComparisonTakesTheFilesThereAreEachBehindItsHeading) {
    RecordingRunner runner;
    runner.existing = {kTable, kComic};
    runner.exitCodes[kComic] = kExitChanges;
    const std::vector<TypeRun> runs =
        RunEachType(AllTypes(CommandLineRequest::Action::Compare, "v"), runner);
    EXPECT_EQ(runner.ran,
              (std::vector<std::string>{kTable + "|Tabelle", kComic + "|Einzel-Comic"}));
    EXPECT_EQ(runner.output, "Report-Typ Tabelle:\r\nlines of " + kTable +
                                 "\r\nReport-Typ Einzel-Comic:\r\nlines of " + kComic + "\r\n");
    const std::string skipped =
        "Report-Typ Liste \xFC"
        "bersprungen: \"v\\Liste.twr\" nicht gefunden.";
    EXPECT_EQ(runner.error, skipped + "\r\n");
    // The skipped type has its run too, in its place, with the line it showed; it does
    // not count for the exit code.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FALSE(runs[0].outcome.skipped);
    EXPECT_TRUE(runs[1].outcome.skipped);
    EXPECT_EQ(runs[1].request.type, ReportType::List);
    EXPECT_EQ(runs[1].request.fileName, kList);
    EXPECT_EQ(runs[1].outcome.message, skipped);
    EXPECT_EQ(runs[1].outcome.changes, std::nullopt);
    EXPECT_FALSE(runs[2].outcome.skipped);
    EXPECT_EQ(WorstExitCode(runs), kExitChanges);
}

TEST(EachTypeTest, ALoadWithoutAnyFileFailsNamingTheFolder) {
    RecordingRunner runner;
    const std::vector<TypeRun> runs =
        RunEachType(AllTypes(CommandLineRequest::Action::Load, "v"), runner);
    EXPECT_TRUE(runner.ran.empty());
    EXPECT_EQ(runner.output, "");  // headings belong to comparisons only
    EXPECT_NE(runner.error.find("Liste \xFC"
                                "bersprungen"),
              std::string::npos);
    EXPECT_NE(runner.error.find("Im Ordner \"v\" fehlen Tabelle.twr, Liste.twr und "
                                "Einzel-Comic.twr.\r\n"),
              std::string::npos);
    // A skipped run for each type, then the failure of the folder as a whole, which the
    // log names as such.
    ASSERT_EQ(runs.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(runs[i].outcome.skipped);
        EXPECT_FALSE(runs[i].request.allTypes);
    }
    EXPECT_FALSE(runs[3].outcome.skipped);
    EXPECT_TRUE(runs[3].request.allTypes);
    EXPECT_EQ(WorstExitCode(runs), kExitFailed);
}

TEST(EachTypeTest, OneTypeRunsAloneAndKeepsWhatItsRunNamed) {
    RecordingRunner runner;
    CommandLineRequest request;
    request.action = CommandLineRequest::Action::Compare;
    request.fileName = "x.twr";
    request.type = ReportType::List;
    runner.exitCodes["x.twr"] = kExitChanges;
    const std::vector<TypeRun> runs = RunEachType(request, runner);
    EXPECT_EQ(runner.ran, (std::vector<std::string>{"x.twr|Liste"}));
    EXPECT_EQ(runner.output, "lines of x.twr\r\n");  // no heading for one type
    EXPECT_EQ(WorstExitCode(runs), kExitChanges);
}

TEST(EachTypeTest, TheWorstExitCodeCountsAFailureBeforeChangesBeforeNone) {
    const struct {
        std::vector<int> codes;
        int worst;
    } cases[] = {
        {{0, 0, 0}, 0}, {{0, 3, 0}, 3}, {{3, 1, 0}, 1}, {{1, 3}, 1}, {{0, 0, 1}, 1}, {{3}, 3},
    };
    for (const auto& c : cases) {
        std::vector<TypeRun> runs;
        for (const int code : c.codes) {
            runs.push_back(TypeRun{CommandLineRequest{}, RunOutcome{code, "", std::nullopt}});
        }
        EXPECT_EQ(WorstExitCode(runs), c.worst);
        // A skipped type counts for nothing, whatever its outcome holds.
        runs.push_back(
            TypeRun{CommandLineRequest{}, RunOutcome{kExitFailed, "", std::nullopt, true}});
        EXPECT_EQ(WorstExitCode(runs), c.worst);
    }
}

}  // namespace
}  // namespace tw::app
